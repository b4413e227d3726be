// The robot language's colours: a stream tokenizer that reads a line as the compiler does
// (a comment, a label, or words split by single spaces, keywords matched at a word's start).
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { tags } from "@lezer/highlight";

// In the compiler's order: the first keyword that begins the word wins.
const conditions = [
  ["ARMOR>", true], ["ARMOR<", true], ["RANDOM", false], ["X<", true], ["Y<", true], ["X>", true],
  ["Y>", true], ["SPEED<", true], ["SPEED>", true], ["OVERBURN-ON", false], ["OVERBURN-OFF", false],
  ["HEAT<", true], ["HEAT>", true], ["ENEMY", false], ["RANGE<", true], ["RANGE>", true],
  ["SCAN<", true], ["SCAN>", true], ["NUMROBOTS>", true], ["NUMROBOTS<", true],
  ["NUMROBOTS=", true], ["HIT", false], ["ATSPEED", false], ["ATHEAD", false],
];
// How many operand words follow each action: "label" for a jump's label, "pair" for a
// destination letter and two operands.
const actions = [
  ["MOVE", 1], ["TURN", 1], ["HEAD", 1], ["DESTRUCT", 0], ["FIRE", 0], ["BURN-ON", 0],
  ["BURN-OFF", 0], ["SHIFT", 1], ["RANGE", 1], ["ANGLE", 1], ["GOTO", "label"], ["DELAY", 1],
  ["SHOOT", 1], ["SFIRE", 0], ["SETSHIFT", 1], ["RANDSPIN", 0], ["LFIRE", 0], ["GOSUB", "label"],
  ["RETURN", 0], ["KEEPSHIFT-ON", 0], ["KEEPSHIFT-OFF", 0], ["RESET", 0], ["STOPTURN", 0],
  ["STOPACC", 0], ["ADD", "pair"], ["SUBTRACT", "pair"],
];
const jumps = new Set(["GOTO", "GOSUB", "RETURN"]);
// Heading, speed, heat and position: read by programs, never assigned.
const registers = new Set(["D", "S", "H", "X", "Y"]);
const number = /^[-+]?(\$[0-9A-Fa-f]+|[0-9]+)$/;

function variable(letter) {
  return registers.has(letter.toUpperCase()) ? "variableName.special" : "variableName";
}

// An operand: a number, a variable's letter, or text the compiler reads as 0.
function operand(text, as_label) {
  if (number.test(text)) return as_label ? "labelName" : "number";
  if (/^[A-Za-z]$/.test(text)) return variable(text);
  return "invalid";
}

const first = (table, word) => table.find(([keyword]) => word.startsWith(keyword));

// The state says what the next word of the line is: the start, a condition after IF or AND,
// an action, or the operands still owed to the action before; and within a word, whether a
// sign ("A=5") or an attached operand ("SCAN<1500") comes next.
function start_state() {
  return { next: "start", owed: [], sign: false, attached: false };
}

function word_token(stream, state) {
  const word = stream.match(/^[^ ]+/, false)[0];
  const upper = word.toUpperCase();
  // The rest of a word whose keyword came first: an attached operand.
  if (state.attached) {
    state.attached = false;
    stream.skipTo(" ") || stream.skipToEnd();
    return operand(word, false);
  }
  if (state.owed.length > 0) {
    const kind = state.owed.shift();
    stream.skipTo(" ") || stream.skipToEnd();
    if (kind === "letter") return /^[A-Za-z]/.test(word) ? variable(word[0]) : "invalid";
    return operand(word, kind === "label");
  }
  if (upper === "IF" || (upper === "AND" && state.next !== "start")) {
    stream.skipTo(" ") || stream.skipToEnd();
    state.next = "condition";
    return "controlKeyword";
  }
  if (state.next === "condition") {
    state.next = "action";
    const c = first(conditions, upper);
    if (c) {
      stream.pos += c[0].length;
      if (c[1] && !stream.eol() && stream.peek() !== " ") state.attached = true;
      else stream.skipTo(" ") || stream.skipToEnd();
      return "operatorKeyword";
    }
    if (/^[A-Z][=<>]/.test(upper)) return letter_and_sign(stream, state);
    stream.skipTo(" ") || stream.skipToEnd();
    return "invalid";
  }
  if (state.next === "done") {
    stream.skipTo(" ") || stream.skipToEnd();
    return "comment";
  }
  state.next = "done";
  const a = first(actions, upper);
  if (a) {
    stream.skipTo(" ") || stream.skipToEnd();
    const [keyword, operands] = a;
    if (operands === 1) state.owed = ["number"];
    else if (operands === "label") state.owed = ["label"];
    else if (operands === "pair") state.owed = ["letter", "number", "number"];
    return jumps.has(keyword) ? "controlKeyword" : "keyword";
  }
  if (/^[A-Z]=/.test(upper)) return letter_and_sign(stream, state);
  stream.skipTo(" ") || stream.skipToEnd();
  return "invalid";
}

// "A=5", "B<C": the letter now, then the sign, then the attached operand.
function letter_and_sign(stream, state) {
  stream.pos += 1;
  state.sign = true;
  return variable(stream.string[stream.pos - 1]);
}

export const robot_language = StreamLanguage.define({
  name: "varkonix",
  startState: start_state,
  copyState: (s) => ({ ...s, owed: [...s.owed] }),
  token(stream, state) {
    if (stream.sol()) Object.assign(state, start_state());
    if (state.sign) {
      state.sign = false;
      stream.pos += 1;
      if (!stream.eol() && stream.peek() !== " ") state.attached = true;
      return "operator";
    }
    if (stream.peek() === "\t") {
      stream.next();
      return "invalid";
    }
    if (stream.eatSpace()) return null;
    if (state.next === "start") {
      const c = stream.peek();
      // A comment, and a line that starts with a minus sign, which the game skips.
      if (c === ";" || c === "-") {
        stream.skipToEnd();
        return "comment";
      }
      if (c === ":") {
        stream.skipToEnd();
        return "labelName";
      }
    }
    return word_token(stream, state);
  },
  languageData: { commentTokens: { line: ";" } },
});

export const robot_colors = syntaxHighlighting(
  HighlightStyle.define([
    { tag: tags.comment, color: "#7f8c8d", fontStyle: "italic" },
    { tag: tags.keyword, color: "#6cb6ff", fontWeight: "bold" },
    { tag: tags.controlKeyword, color: "#e5a0ff", fontWeight: "bold" },
    { tag: tags.operatorKeyword, color: "#5fd7af" },
    { tag: tags.labelName, color: "#ffb86c" },
    { tag: tags.number, color: "#f1fa8c" },
    { tag: tags.variableName, color: "#ff8f8f" },
    { tag: tags.special(tags.variableName), color: "#ff5f87", fontWeight: "bold" },
    { tag: tags.operator, color: "#cccccc" },
    { tag: tags.invalid, color: "#ffffff", backgroundColor: "#7a2230" },
  ]),
);
