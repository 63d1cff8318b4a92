'use strict';
// The page around the tool: it gathers the two inputs, runs the tool in a
// Web Worker (a fresh instance of the module for every run, so the tab never
// freezes and a run can be cancelled), and shows what the run printed, a
// preview and a download of the page it wrote.
(() => {
  const $ = (id) => document.getElementById(id);
  const utf8 = new TextEncoder();
  // A page declares no character set, so a browser reads it as windows-1252;
  // the preview shows it the same way.
  const pageDecoder = new TextDecoder('windows-1252');
  // Pages above this size are offered for download but neither shown nor copied.
  const PREVIEW_LIMIT = 8 << 20;
  // A file above this size is used but not shown in its text area: a text
  // area that large freezes the tab.
  const SHOW_LIMIT = 1 << 20;
  // Once a run has been made, inputs below this size run it again by
  // themselves, this long after the last change.
  const LIVE_LIMIT = 256 << 10;
  const LIVE_PAUSE_MS = 400;

  // The worker's side, sent to the worker as its source together with the
  // module's: it makes its instance of the module at once, then answers the
  // page's one request: the example files, or a run. For a run, the page
  // file is a device whose writes become the parts of a Blob, so the page
  // never sits whole in the module's memory.
  function workerMain() {
    const PART = 4 << 20;
    const lines = (line) => postMessage({ line });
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
      FS.mkdev('/run/page.html', 0o666, device);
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
  }

  // The worker's script: the module's own source (the module file defines
  // the factory, its WebAssembly inside), then the worker's side. A worker
  // made from this text starts from a page opened from disk too, where a
  // worker may not load a file. `_scriptDir` is the module wrapper's own
  // variable, which the factory reads to find files it has built in.
  let workerUrl = null;
  // A worker whose instance is made ahead of its run, so that a run does not
  // wait for the module to start; every run still has a fresh instance.
  let spare = null;
  // A new worker; its answers and its failure go to its `listener`, once set.
  function newWorker() {
    if (!workerUrl) {
      const source = `var _scriptDir;\nvar createZuvaridaviredoz = ${createZuvaridaviredoz.toString()};\n` +
        `(${workerMain.toString()})();\n`;
      workerUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    }
    const worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => worker.listener(data);
    worker.onerror = (e) => {
      e.preventDefault();
      const failure = { failed: e.message || 'its worker failed' };
      if (worker.listener) worker.listener(failure);
      else worker.failure = failure;
    };
    return worker;
  }
  function takeWorker() {
    const worker = spare || newWorker();
    spare = null;
    return worker;
  }
  function listen(worker, listener) {
    worker.listener = listener;
    if (worker.failure) listener(worker.failure);
  }
  function prepareSpare() {
    try {
      if (!spare) spare = newWorker();
    } catch (e) { /* the next run says why */ }
  }

  const say = (text) => { $('status').textContent = text; };

  // Text for a text area: UTF-8 when the bytes are, else windows-1252.
  function showable(bytes) {
    try { return new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) {
      return new TextDecoder('windows-1252').decode(bytes);
    }
  }

  // An input's bytes: those of the chosen or dropped file (or the example)
  // until the text is edited or the chooser cleared, then the text as UTF-8.
  function makeInput(name, changed) {
    const text = $(name);
    const chooser = $(name + '-file');
    const note = $(name + '-source');
    let file = null;
    let reading = 0;
    const use = (bytes, what, fileName) => {
      file = { bytes, name: fileName };
      const shown = bytes.length <= SHOW_LIMIT;
      text.value = shown ? showable(bytes) : '';
      note.textContent = `Using ${what}, ${bytes.length} bytes as they are` +
        (shown ? '; editing the text uses the text instead.' : ' (too large to show here); typing here uses the text instead.');
      changed();
    };
    const drop = () => {
      file = null;
      note.textContent = '';
    };
    // The last file asked for wins, however long the one before takes to read.
    const read = async (f) => {
      const mine = ++reading;
      reads++;
      updateBusy();
      try {
        const bytes = new Uint8Array(await f.arrayBuffer());
        if (mine === reading) use(bytes, f.name, f.name);
      } catch (e) {
        if (mine === reading) say(`Could not read ${f.name}: ${e && e.message || e}`);
      } finally {
        reads--;
        updateBusy();
      }
    };
    text.addEventListener('input', () => {
      reading++;
      drop();
      chooser.value = '';
      changed();
    });
    chooser.addEventListener('change', () => {
      if (chooser.files.length) read(chooser.files[0]);
      else { reading++; drop(); changed(); }
    });
    // A file dropped on the text area is used as a chosen one; dropped text
    // is left to the text area.
    const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
    text.addEventListener('dragover', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    text.addEventListener('drop', (e) => {
      if (!carriesFiles(e) || !e.dataTransfer.files.length) return;
      e.preventDefault();
      chooser.value = '';
      read(e.dataTransfer.files[0]);
    });
    return {
      use: (bytes, what) => {
        reading++;
        use(bytes, what, null);
      },
      bytes: () => (file ? file.bytes : utf8.encode(text.value)),
      // The name of the file in use, if one was chosen or dropped.
      fileName: () => file && file.name,
    };
  }

  // The commands, as typed on a command line, with the files they read and
  // the name their page is offered under.
  const COMMANDS = {
    generate: {
      args: ['-g', 'picture.txt', 'page.html', 'links.txt'],
      button: 'Generate the page',
      files: () => ({ 'picture.txt': picture.bytes(), 'links.txt': links.bytes() }),
      download: () => {
        const chosen = picture.fileName();
        const stem = chosen ? chosen.replace(/\.[^.]*$/, '') : '';
        return stem ? stem + '.html' : 'page.html';
      },
      reads: (input) => input === picture || input === links,
    },
    test: {
      args: ['-t', 'page.html', 'links.txt'],
      button: 'Make the test page',
      files: () => ({ 'links.txt': links.bytes() }),
      download: () => 'test-page.html',
      reads: (input) => input === links,
    },
  };

  let run = null; // the run under way: { worker, command, startTime, download, ticker }
  let last = null; // the command of the last run made, run again live
  let shown = null; // the page shown: { blob, name, command }, or null
  let liveTimer = null;
  let reads = 0; // files being read
  let changedDuringRun = false;
  let pageUrl = null;

  // Inputs changed: whatever is shown is out of date; once a run has been
  // made, small inputs run it again after a pause.
  function changed(input) {
    if (run) { if (COMMANDS[run.command].reads(input)) changedDuringRun = true; return; }
    if (!last || !COMMANDS[last].reads(input)) return;
    markOutOfDate();
    clearTimeout(liveTimer);
    liveTimer = null;
    const size = Object.values(COMMANDS[last].files()).reduce((n, bytes) => n + bytes.length, 0);
    if (size < LIVE_LIMIT) {
      liveTimer = setTimeout(() => {
        liveTimer = null;
        start(last);
      }, LIVE_PAUSE_MS);
      updateBusy();
    } else {
      updateBusy();
      say(`Out of date, press “${COMMANDS[last].button}”: the inputs changed, and they are too large to run again at each change.`);
    }
  }

  function markOutOfDate() {
    document.body.classList.add('out-of-date');
    $('out-of-date').hidden = false;
  }

  const picture = makeInput('picture', () => changed(picture));
  const links = makeInput('links', () => changed(links));

  // The page is busy while a run is under way, a file is being read or a run
  // is about to start by itself; the buttons say whether a click would start
  // one.
  function updateBusy() {
    const running = run !== null;
    for (const id of ['generate', 'test']) $(id).setAttribute('aria-disabled', String(running));
    $('working').hidden = !running;
    $('cancel').disabled = !running;
    if (running || reads > 0 || liveTimer !== null) document.body.setAttribute('aria-busy', 'true');
    else document.body.removeAttribute('aria-busy');
  }

  function setConsole(text) {
    const out = $('console');
    out.textContent = text;
    // A keyboard user can reach the console to scroll it, once it has something.
    if (text) out.tabIndex = 0;
    else out.removeAttribute('tabindex');
  }

  // Starts `command` unless a run is under way: the buttons stay enabled, so
  // that the one pressed from the keyboard keeps the focus, and a click
  // during a run does nothing.
  function start(command) {
    if (run) return;
    clearTimeout(liveTimer);
    liveTimer = null;
    const entry = COMMANDS[command];
    let worker;
    try {
      worker = takeWorker();
    } catch (e) {
      say('The tool could not start in this browser: ' + (e && e.message || e));
      return;
    }
    const startTime = performance.now();
    run = { worker, command, startTime, download: entry.download() };
    last = command;
    changedDuringRun = false;
    setConsole('');
    say(`Working: zuvaridaviredoz ${entry.args.join(' ')}`);
    $('elapsed').textContent = '0.0 s';
    run.ticker = setInterval(() => {
      $('elapsed').textContent = `${((performance.now() - startTime) / 1000).toFixed(1)} s`;
    }, 100);
    updateBusy();
    listen(worker, (data) => {
      if (run === null || run.worker !== worker) return;
      if (data.line !== undefined) $('console').append(data.line + '\n');
      else if (data.failed !== undefined) finish({ failure: 'The tool could not run: ' + data.failed });
      else finish({ status: data.status, page: data.page });
    });
    worker.postMessage({ args: entry.args, files: entry.files() });
  }

  // Ends the run under way and shows what it left: a page (`status` and
  // `page`), a failure to run at all, or a cancelled run.
  function finish({ status, page, failure, cancelled }) {
    const ended = run;
    run = null;
    ended.worker.terminate();
    clearInterval(ended.ticker);
    // Cancel hides with the run: its focus goes back to the run's button.
    if (document.activeElement === $('cancel')) $(ended.command).focus();
    updateBusy();
    const ms = Math.round(performance.now() - ended.startTime);
    const out = $('console');
    setConsole(out.textContent);
    const ok = status === 0;
    // A cancelled run leaves the page before it as it was.
    if (!cancelled) showPage(ok ? { blob: page, name: ended.download, command: ended.command } : null);
    if (failure) say(failure);
    else if (cancelled) say(`Cancelled after ${ms} ms.`);
    else {
      say(`Exit status ${status}, ${ms} ms` +
        (ok && page.size > PREVIEW_LIMIT ? '; the page is too large to preview here.' : '.'));
    }
    const line = $('status');
    line.dataset.runs = Number(line.dataset.runs) + 1;
    prepareSpare();
    if (changedDuringRun) changed(COMMANDS[ended.command].reads(picture) ? picture : links);
  }

  // Shows `page` (null for none) in the preview, the download link and the
  // copy button.
  async function showPage(page) {
    shown = page;
    document.body.classList.remove('out-of-date');
    $('out-of-date').hidden = true;
    const download = $('download');
    if (pageUrl) URL.revokeObjectURL(pageUrl);
    pageUrl = null;
    if (page) {
      pageUrl = URL.createObjectURL(page.blob);
      download.href = pageUrl;
      download.download = page.name;
      download.textContent = `Download ${page.name} (${page.blob.size} bytes)`;
    } else {
      download.removeAttribute('href');
    }
    download.hidden = !page;
    $('copy').hidden = !page || page.blob.size > PREVIEW_LIMIT;
    await preview();
  }

  // The preview's copy of the page: it fetches nothing unless the user asked
  // for the images, and its links open in a new tab (the parser moves both
  // into the page's head). The download keeps the page's own bytes.
  async function preview() {
    const page = shown;
    const images = $('load-images').checked;
    $('images-note').hidden = !page || page.command !== 'test' || images;
    if (!page || page.blob.size > PREVIEW_LIMIT) {
      $('preview').srcdoc = '';
      return;
    }
    const text = pageDecoder.decode(await page.blob.arrayBuffer());
    if (shown !== page) return;
    const policy = "default-src 'none'; style-src 'unsafe-inline'" + (images ? '; img-src * data:' : '');
    $('preview').srcdoc = `<meta http-equiv="Content-Security-Policy" content="${policy}"><base target="_blank">` + text;
  }

  $('generate').addEventListener('click', () => start('generate'));
  $('test').addEventListener('click', () => start('test'));
  $('cancel').addEventListener('click', () => { if (run) finish({ cancelled: true }); });
  $('load-images').addEventListener('change', () => preview());
  $('copy').addEventListener('click', async () => {
    const page = shown;
    if (!page) return;
    try {
      await navigator.clipboard.writeText(showable(new Uint8Array(await page.blob.arrayBuffer())));
      say(`Copied the HTML of ${page.name} (${page.blob.size} bytes).`);
    } catch (e) {
      say('Could not copy the HTML: ' + (e && e.message || e) + '. Download the page instead.');
    }
  });

  if (typeof WebAssembly !== 'object') {
    say('This browser runs no WebAssembly (it may be switched off in its settings), so the tool cannot run here.');
    return;
  }
  if (typeof createZuvaridaviredoz !== 'function') {
    say('The tool (zuvaridaviredoz.js) did not load: it must be in the folder of this page.');
    return;
  }
  // The example files are built into the module: the first worker reads
  // them, which also shows that the tool can start here; it then makes the
  // first run.
  let first;
  try {
    first = takeWorker();
  } catch (e) {
    say('The tool could not start in this browser: ' + (e && e.message || e));
    return;
  }
  listen(first, (data) => {
    if (data.line !== undefined) return;
    if (!data.examples) {
      first.terminate();
      say('The tool could not start: ' + data.failed);
      return;
    }
    spare = first;
    $('example').addEventListener('click', () => picture.use(data.examples.picture, 'the example picture'));
    links.use(data.examples.links, 'the example links file');
    for (const id of ['generate', 'test', 'example']) $(id).disabled = false;
  });
  first.postMessage({ examples: true });
})();
