// Set before the runtime starts: standard input at its end, and standard output and error
// taken byte by byte into the buffers of the run going on (post.js).
Module["stdin"] = function () {
  return null;
};
Module["stdout"] = function (byte) {
  Module["__out"].push(byte);
};
Module["stderr"] = function (byte) {
  Module["__err"].push(byte);
};
Module["__out"] = [];
Module["__err"] = [];
Module["__progress"] = function () {};
