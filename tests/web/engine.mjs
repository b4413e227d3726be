// The two engines a test compares: the web engine's script loaded in Node, and the native
// program run in a folder of its own.
import { execFile, spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

export const native_program = process.env.VARKONIX_BINARY;
export const engine_script = process.env.VARKONIX_ENGINE;

export async function load_engine(script = engine_script) {
  if (!script || !fs.existsSync(script))
    throw new Error(`no web engine at ${script}: scripts/build-wasm builds it`);
  const require = createRequire(import.meta.url);
  return await require(path.resolve(script))();
}

// Every file of `dir` (no folders), as the engine's `files` takes them.
export function files_of(dir) {
  const files = {};
  for (const name of fs.readdirSync(dir)) {
    const at = path.join(dir, name);
    if (fs.statSync(at).isFile()) files[name] = fs.readFileSync(at);
  }
  return files;
}

// The native program run with `args` in `cwd`, its standard input at its end.
export function run_native(args, cwd) {
  return new Promise((resolve, reject) => {
    const child = execFile(
      native_program,
      args,
      { cwd, encoding: "buffer", maxBuffer: 1 << 28 },
      (error, stdout, stderr) => {
        if (error && typeof error.code !== "number") reject(error);
        else resolve({ status: error ? error.code : 0, stdout, stderr });
      },
    );
    child.stdin.end();
  });
}

// `task` for each of `items`, at most `width` at a time; the results in the items' order.
export async function each_at_most(width, items, task) {
  const results = new Array(items.length);
  let next = 0;
  const lane = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await task(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: width }, lane));
  return results;
}

// The native language server on `cwd`: request(method, params) resolves with the result.
export function native_language_server(cwd) {
  const child = spawn(native_program, ["--lsp"], { cwd, stdio: ["pipe", "pipe", "inherit"] });
  const waiting = new Map();
  let id = 0;
  let buffered = Buffer.alloc(0);
  child.stdout.on("data", (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    for (;;) {
      const head_end = buffered.indexOf("\r\n\r\n");
      if (head_end < 0) return;
      const length = Number(/Content-Length: *(\d+)/i.exec(buffered.subarray(0, head_end))[1]);
      if (buffered.length < head_end + 4 + length) return;
      const message = JSON.parse(buffered.subarray(head_end + 4, head_end + 4 + length));
      buffered = buffered.subarray(head_end + 4 + length);
      if (message.id !== undefined && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    }
  });
  const send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: "2.0", ...message }));
    child.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    child.stdin.write(body);
  };
  return {
    request(method, params) {
      const my_id = ++id;
      return new Promise((resolve, reject) => {
        waiting.set(my_id, (m) => (m.error ? reject(new Error(m.error.message)) : resolve(m.result)));
        send({ id: my_id, method, params });
      });
    },
    notify(method, params) {
      send({ method, params });
    },
    async close() {
      await this.request("shutdown", null);
      this.notify("exit", null);
      await new Promise((resolve) => child.on("close", resolve));
    },
  };
}
