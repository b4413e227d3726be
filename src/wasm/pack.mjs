// Makes the web engine one script: emscripten's script with its WebAssembly inside, compressed
// (a third of its size) and unpacked by the browser's or Node's own DecompressionStream when
// the engine is made. Nothing is fetched: the WebAssembly is handed to emscripten's script.
//   node pack.mjs UNPACKED.js UNPACKED.wasm OUT.js
import fs from "node:fs";
import zlib from "node:zlib";

const [script_path, wasm_path, out_path] = process.argv.slice(2);
const script = fs.readFileSync(script_path, "utf8");
const packed = zlib.gzipSync(fs.readFileSync(wasm_path), { level: 9 }).toString("base64");

const text = `// Varkonix's engine in WebAssembly: createVarkonixEngine() resolves to the engine
// (docs/playground-engine.md). Built by scripts/build-wasm; do not edit.
(function (root) {
${script}
var packedWasm = "${packed}";
function unpackWasm() {
  var text = atob(packedWasm);
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer();
}
function createVarkonixEngine(settings) {
  return unpackWasm().then(function (wasm) {
    var given = Object.assign({}, settings || {});
    given.wasmBinary = new Uint8Array(wasm);
    return createVarkonixEngineUnpacked(given);
  });
}
root.createVarkonixEngine = createVarkonixEngine;
if (typeof module === "object" && module.exports) module.exports = createVarkonixEngine;
})(typeof self !== "undefined" ? self : globalThis);
`;
fs.writeFileSync(out_path + ".tmp", text);
fs.renameSync(out_path + ".tmp", out_path);
