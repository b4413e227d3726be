// The engine's interface (docs/playground-engine.md): run, hover, version, on_progress.

// Progress reaches the page at most this often, and once more when a series ends.
var progressInterval = 50;

function takeString(pointer) {
  var text = UTF8ToString(pointer);
  _free(pointer);
  return text;
}

function writeFolder(folder, files) {
  FS.mkdir(folder);
  Object.keys(files).forEach(function (path) {
    if (path.startsWith("/") || path.split("/").indexOf("..") >= 0)
      throw new Error("files: " + path + ": a path inside the run's folder, please");
    var parts = path.split("/");
    var at = folder;
    for (var i = 0; i + 1 < parts.length; i++) {
      at += "/" + parts[i];
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
    }
    FS.writeFile(folder + "/" + path, files[path]);
  });
}

function readFolder(folder, at, found) {
  FS.readdir(at).forEach(function (name) {
    if (name === "." || name === "..") return;
    var path = at + "/" + name;
    var stat = FS.lstat(path);
    if (FS.isDir(stat.mode)) readFolder(folder, path, found);
    else if (FS.isFile(stat.mode)) found[path.slice(folder.length + 1)] = FS.readFile(path);
  });
  return found;
}

function removeFolder(at) {
  FS.readdir(at).forEach(function (name) {
    if (name === "." || name === "..") return;
    var path = at + "/" + name;
    if (FS.isDir(FS.lstat(path).mode)) removeFolder(path);
    else FS.unlink(path);
  });
  FS.rmdir(at);
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The run's folder, made anew for each run and gone after it: messages that name the folder
// (a robot file not found there) name this one.
var runFolder = "/varkonix";

Module["run"] = function (args, files) {
  files = files || {};
  var folder = runFolder;
  // What a run that failed half-way left behind.
  if (FS.analyzePath(folder).exists) removeFolder(folder);
  writeFolder(folder, files);
  var given = readFolder(folder, folder, {});
  FS.chdir(folder);
  Module["__out"] = [];
  Module["__err"] = [];
  var lastTold = -Infinity;
  Module["__progress"] = function (done, total) {
    var now = Date.now();
    if (done < total && now - lastTold < progressInterval) return;
    lastTold = now;
    if (typeof Module["on_progress"] === "function") Module["on_progress"](done, total);
  };
  var status;
  try {
    var words = ["varkonix"].concat(args);
    var pointers = words.map(function (word) {
      var size = lengthBytesUTF8(word) + 1;
      var at = _malloc(size);
      stringToUTF8(word, at, size);
      return at;
    });
    var argv = _malloc(4 * pointers.length);
    pointers.forEach(function (at, i) {
      HEAP32[(argv >> 2) + i] = at;
    });
    try {
      status = _vx_run(words.length - 1, argv + 4);
    } finally {
      pointers.forEach(_free);
      _free(argv);
    }
  } finally {
    Module["__progress"] = function () {};
    FS.chdir("/");
  }
  var written = readFolder(folder, folder, {});
  removeFolder(folder);
  var out = {};
  Object.keys(written).forEach(function (path) {
    if (!(path in given) || !sameBytes(given[path], written[path])) out[path] = written[path];
  });
  var stdout = new Uint8Array(Module["__out"]);
  var stderr = new Uint8Array(Module["__err"]);
  var decoder = new TextDecoder();
  return {
    status: status,
    stdout: decoder.decode(stdout),
    stderr: decoder.decode(stderr),
    stdout_bytes: stdout,
    stderr_bytes: stderr,
    files: out,
  };
};

Module["hover"] = function (source, line, column) {
  var size = lengthBytesUTF8(source) + 1;
  var at = _malloc(size);
  stringToUTF8(source, at, size);
  try {
    return takeString(_vx_hover(at, line, column));
  } finally {
    _free(at);
  }
};

// Played once, when first asked: it plays the engine's fixed battles.
var version;
Object.defineProperty(Module, "version", {
  get: function () {
    if (version === undefined) version = takeString(_vx_version());
    return version;
  },
});
