// The engine in a worker of its own, made from the scripts the page carries, so that the page
// stays one file and a long series never stops the editor.
export class EngineWorker {
  // `engine` the engine's script, `worker_source` the worker's side of the calls.
  constructor(engine, worker_source) {
    const blob = new Blob([engine, "\n;\n", worker_source], { type: "text/javascript" });
    // The address stays valid while the worker lives: it may load after the constructor.
    this.url = URL.createObjectURL(blob);
    this.worker = new Worker(this.url);
    this.next = 1;
    this.calls = new Map();
    this.worker.onmessage = (event) => this.answer(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error(event.message || "the engine failed to start"));
    };
  }

  answer({ id, result, error, progress }) {
    const call = this.calls.get(id);
    if (!call) return;
    if (progress) return call.on_progress && call.on_progress(...progress);
    this.calls.delete(id);
    if (error !== undefined) call.reject(new Error(error));
    else call.resolve(result);
  }

  fail(error) {
    this.failed = error;
    for (const call of this.calls.values()) call.reject(error);
    this.calls.clear();
  }

  call(call, on_progress = null) {
    if (this.failed) return Promise.reject(this.failed);
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, on_progress });
      this.worker.postMessage({ id, call });
    });
  }

  // engine.run(args, files) in the worker: { status, stdout, stderr, files }.
  run(args, files, on_progress = null) {
    return this.call({ kind: "run", args, files }, on_progress);
  }

  hover(source, line, column) {
    return this.call({ kind: "hover", source, line, column });
  }

  version() {
    return this.call({ kind: "version" });
  }

  // Ends the worker and whatever it was doing.
  stop() {
    this.worker.terminate();
    URL.revokeObjectURL(this.url);
    this.fail(new Error("stopped"));
  }
}
