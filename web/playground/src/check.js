// What `varkonix --check FILE` prints, as diagnostics placed in the editor's text.

// "NAME.VX:3:6: error: two spaces in a row ..." for the file checked; other lines are not about
// a place in it.
const line_pattern = /^(.*?):(\d+):(\d+): (error|warning|note): (.*)$/;

// The diagnostics of `output` for `file`, with positions as offsets into `text`: each from its
// column to the end of the word there (a whole empty line: its end).
export function parse_check(output, file, text) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) if (text[i] === "\n") starts.push(i + 1);
  const diagnostics = [];
  for (const line of output.split("\n")) {
    const m = line_pattern.exec(line);
    if (!m || m[1] !== file) continue;
    const number = Math.min(Math.max(Number(m[2]), 1), starts.length);
    const line_start = starts[number - 1];
    const line_end = number < starts.length ? starts[number] - 1 : text.length;
    const from = Math.min(line_start + Math.max(Number(m[3]), 1) - 1, line_end);
    let to = from;
    while (to < line_end && text[to] !== " ") ++to;
    if (to === from && to < line_end) ++to;
    diagnostics.push({
      from,
      to,
      severity: m[4] === "note" ? "info" : m[4],
      message: m[5],
    });
  }
  return diagnostics;
}
