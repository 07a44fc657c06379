// The runtime's system calls that glyphery-node answers otherwise than emscripten 3.1.6
// does under node (NODERAWFS: the host's own files).
mergeInto(LibraryManager.library, {
  // Random bytes are the system's, read from /dev/urandom a pool at a time (node's crypto
  // module where there is none). emscripten's reach them through the crypto global, whose
  // first use loads node's Web Crypto, which took a tenth of the start; and they came one
  // byte a call.
  $getRandomDevice: function() {
    var pool = new Uint8Array(256);
    var next = pool.length;
    function fill() {
      var nodeFs = require("fs");
      var fd;
      try {
        fd = nodeFs.openSync("/dev/urandom", "r");
      } catch (e) {
        require("crypto").randomFillSync(pool);
        return;
      }
      try {
        for (var got = 0; got < pool.length;) got += nodeFs.readSync(fd, pool, got, pool.length - got, null);
      } finally {
        nodeFs.closeSync(fd);
      }
    }
    return function() {
      if (next == pool.length) {
        fill();
        next = 0;
      }
      return pool[next++];
    };
  },

  // fsync reaches the disk, as it does natively: emscripten's host files have no fsync
  // of their own, so it returned success having synced nothing, and a save that the game
  // had made durable could be lost.
  fd_sync__deps: ["$SYSCALLS", "$ERRNO_CODES"],
  fd_sync: function(fd) {
    try {
      require("fs").fsyncSync(SYSCALLS.getStreamFromFD(fd).nfd);
      return 0;
    } catch (e) {
      if (typeof FS != "undefined" && e instanceof FS.ErrnoError) return e.errno;
      return (e.code && ERRNO_CODES[e.code]) || {{{ cDefine("EIO") }}};
    }
  },
});
