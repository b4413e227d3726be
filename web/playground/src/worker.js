// The worker's side: the engine script comes before this one in the worker's blob and defines
// createVarkonixEngine. Each message is one call; the answer names the call it answers.
/* global createVarkonixEngine */
const ready = createVarkonixEngine();

self.onmessage = async (event) => {
  const { id, call } = event.data;
  try {
    const engine = await ready;
    if (call.kind === "version") {
      self.postMessage({ id, result: engine.version });
    } else if (call.kind === "hover") {
      self.postMessage({ id, result: engine.hover(call.source, call.line, call.column) });
    } else {
      engine.on_progress = (done, total) => self.postMessage({ id, progress: [done, total] });
      const result = engine.run(call.args, call.files);
      engine.on_progress = null;
      self.postMessage({ id, result });
    }
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};
