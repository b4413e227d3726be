'use strict';
// A language-server connection over a child process's standard input and output (JSON-RPC 2.0
// in Content-Length frames), and a session that keeps one running: it starts the server,
// initializes it, opens the documents again after a restart, restarts a server that died (a
// few times, not forever), and stops it without waiting forever. Plain Node.js.
const { spawn } = require('child_process');
const { EventEmitter } = require('events');

class LspConnection extends EventEmitter {
  constructor(command, args) {
    super();
    this.process = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    this.buffer = Buffer.alloc(0);
    this.nextId = 1;
    this.pending = new Map();
    this.alive = true;
    this.exited = new Promise((resolve) => {
      const end = (code, error) => {
        if (!this.alive) return;
        this.alive = false;
        const reason = error || new Error(`the varkonix server ended (${code === null ? 'killed' : `status ${code}`})`);
        for (const { reject } of this.pending.values()) reject(reason);
        this.pending.clear();
        this.emit('end', reason);
        resolve(code);
      };
      this.process.on('exit', (code) => end(code));
      // A program that cannot be started never exits.
      this.process.on('error', (error) => end(null, error));
    });
    this.process.stdin.on('error', () => {}); // writing to a server that died: its end says it
    this.process.stdout.on('data', (chunk) => this.receive(chunk));
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      const end = this.buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const header = this.buffer.subarray(0, end).toString('ascii');
      const match = /content-length:\s*(\d+)/i.exec(header);
      const length = match ? Number(match[1]) : 0;
      if (this.buffer.length < end + 4 + length) return;
      const body = this.buffer.subarray(end + 4, end + 4 + length).toString('utf8');
      this.buffer = this.buffer.subarray(end + 4 + length);
      this.dispatch(JSON.parse(body));
    }
  }

  dispatch(message) {
    if (message.id !== undefined && message.method === undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(Object.assign(new Error(message.error.message), { code: message.error.code }));
      else waiting.resolve(message.result);
      return;
    }
    if (message.method) this.emit('notification', message.method, message.params);
  }

  send(message) {
    if (!this.alive) return;
    const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)), 'utf8');
    this.process.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`, 'ascii'), body]));
  }

  request(method, params) {
    if (!this.alive) return Promise.reject(new Error('the varkonix server is not running'));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.send({ id, method, params });
    });
  }

  notify(method, params) {
    this.send({ method, params });
  }

  // Shutdown and exit; a server that does not answer within `wait` ms is killed.
  async stop(wait = 2000) {
    if (!this.alive) return this.exited;
    const timer = setTimeout(() => this.process.kill('SIGKILL'), wait);
    try {
      await this.request('shutdown', null);
      this.notify('exit', null);
      this.process.stdin.end();
    } catch (_) {
      // It ended on its own, or was killed.
    }
    const code = await this.exited;
    clearTimeout(timer);
    return code;
  }
}

// Restarts allowed within `restartWindow` ms before the session gives up, as a server that
// dies at once would otherwise be started again and again.
const maxRestarts = 4;
const restartWindow = 3 * 60 * 1000;

class LspSession extends EventEmitter {
  // `command()` gives the program to start each time (so a changed setting counts), `params`
  // the initialize parameters, `documents()` the documents to open again after a restart, each
  // as the didOpen notification's textDocument.
  constructor({ command, args, initializeParams, documents, restartDelay = 500 }) {
    super();
    this.command = command;
    this.args = args;
    this.initializeParams = initializeParams;
    this.documents = documents;
    this.restartDelay = restartDelay;
    this.restarts = [];
    this.stopped = false;
    this.ready = null;
  }

  start() {
    this.stopped = false;
    const connection = new LspConnection(this.command(), this.args);
    this.connection = connection;
    connection.on('notification', (method, params) => this.emit('notification', method, params));
    connection.on('end', (reason) => this.ended(connection, reason));
    this.ready = connection.request('initialize', this.initializeParams).then((result) => {
      connection.notify('initialized', {});
      for (const textDocument of this.documents()) connection.notify('textDocument/didOpen', { textDocument });
      this.capabilities = result.capabilities;
      this.emit('started', result);
      return connection;
    });
    this.ready.catch(() => {}); // said through 'ended'
    return this.ready;
  }

  ended(connection, reason) {
    if (this.stopped || connection !== this.connection) return;
    const now = Date.now();
    this.restarts = this.restarts.filter((t) => now - t < restartWindow);
    if (this.restarts.length >= maxRestarts) {
      this.ready = Promise.reject(reason);
      this.ready.catch(() => {});
      this.emit('gave-up', reason);
      return;
    }
    this.restarts.push(now);
    this.emit('restarting', reason);
    // Requests in the meantime wait for the new server.
    this.ready = new Promise((resolve, reject) => {
      setTimeout(() => {
        if (this.stopped) return reject(new Error('the varkonix server was stopped'));
        this.start().then(resolve, reject);
      }, this.restartDelay);
    });
    this.ready.catch(() => {});
  }

  // Requests and notifications wait for the server in the order they come: a change is sent
  // before the request that follows it.
  request(method, params) {
    if (!this.ready) return Promise.reject(new Error('the varkonix server is not started'));
    return this.ready.then((connection) => connection.request(method, params));
  }

  // Before the start, nothing: the documents are opened when the server starts.
  notify(method, params) {
    if (this.ready) this.ready.then((connection) => connection.notify(method, params), () => {});
  }

  // Starts afresh (after a change of the program), forgetting earlier restarts.
  async restart() {
    await this.stop();
    this.restarts = [];
    return this.start();
  }

  async stop() {
    this.stopped = true;
    if (this.connection) await this.connection.stop();
  }
}

module.exports = { LspConnection, LspSession };
