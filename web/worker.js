// The worker's side of the web page, appended to the module's own script
// (which defines the factory createZuvaridaviredoz just above): it makes its
// instance of the module at once, then answers the page's one request: the
// example files, or a run. For a run, the page file is a device whose writes
// become the parts of a Blob, so the page never sits whole in the module's
// memory. Served over http(s), this script is the worker's own file and the
// module's WebAssembly (zuvaridaviredoz.wasm beside it) compiles as it
// streams in; for a page opened from disk, the same text with the
// WebAssembly built in is wrapped in a function whose source the page makes
// into the worker (zuvaridaviredoz-file.js).
(() => {
  const PART = 4 << 20;
  // Only a run's lines reach the page: what the module says while it starts
  // (a server that gives the WebAssembly another type makes it say that it
  // compiles it the slower way) is no run's.
  let running = false;
  const lines = (line) => { if (running) postMessage({ line }); };
  // A module that cannot start also rejects a promise of its own, besides
  // the one it returns; the page hears of the failure through that one.
  self.addEventListener('unhandledrejection', (e) => e.preventDefault());
  let ready;
  try {
    ready = createZuvaridaviredoz({ print: lines, printErr: lines, stdin: () => null });
  } catch (e) {
    ready = Promise.reject(e);
  }
  self.onmessage = ({ data }) => ready.then((tool) => {
    const FS = tool.FS;
    if (data.examples) {
      postMessage({ examples: { picture: FS.readFile('/examples/picture.txt'), links: FS.readFile('/examples/links.txt') } });
      return;
    }
    // The writes gather in one buffer, which becomes a part when full (a
    // Blob copies its bytes): few, large allocations.
    const parts = [];
    const part = new Uint8Array(PART);
    let used = 0;
    const flush = () => {
      if (used) parts.push(new Blob([part.subarray(0, used)]));
      used = 0;
    };
    const device = FS.makedev(64, 0);
    FS.registerDevice(device, {
      open: (stream) => { stream.seekable = false; },
      close: () => {},
      read: () => 0,
      write: (stream, buffer, offset, length) => {
        for (let done = 0; done < length;) {
          const n = Math.min(length - done, PART - used);
          part.set(buffer.subarray(offset + done, offset + done + n), used);
          used += n;
          done += n;
          if (used === PART) flush();
        }
        return length;
      },
    });
    FS.mkdir('/run');
    FS.chdir('/run');
    for (const [name, bytes] of Object.entries(data.files)) FS.writeFile(name, bytes);
    running = true;
    FS.mkdev('/run/' + data.page, 0o666, device);
    let status;
    try {
      status = tool.callMain(data.args);
    } catch (e) {
      // Only a fault beneath the tool gets here: memory this tab cannot give.
      lines(String(e && e.message || e));
      status = 1;
    }
    flush();
    postMessage({ status, page: new Blob(parts, { type: 'text/html' }) });
  }, (e) => postMessage({ failed: String(e && e.message || e) }));
})();
