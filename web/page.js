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
  // area that large holds the main thread for long moments as it is filled
  // and at every key.
  const SHOW_LIMIT = 256 << 10;
  // Once a run has been made, inputs below this size run it again by
  // themselves, this long after the last change.
  const LIVE_LIMIT = 256 << 10;
  const LIVE_PAUSE_MS = 400;

  // Served over http(s), a worker is the module's own script, which streams
  // its WebAssembly in. A page opened from disk may not start a worker from a
  // file, nor fetch one: its worker is made from the source of the function
  // zuvaridaviredoz-file.js defines, the whole module and the worker's side,
  // its WebAssembly built in.
  const fromDisk = location.protocol === 'file:';
  let workerUrl = null;
  // A worker whose instance is made ahead of its run, so that a run does not
  // wait for the module to start; every run still has a fresh instance.
  let spare = null;
  // A new worker; its answers and its failure go to its `listener`, once set.
  function newWorker() {
    if (!workerUrl) {
      workerUrl = fromDisk ? URL.createObjectURL(new Blob([`(${zuvaridaviredozWorker.toString()})();\n`],
        { type: 'text/javascript' })) : 'zuvaridaviredoz.js';
    }
    const worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => {
      worker.answered = true;
      if (worker.listener) worker.listener(data);
    };
    // A worker that fails before it says anything did not load its script.
    worker.onerror = (e) => {
      e.preventDefault();
      const failure = worker.answered ? { failed: e.message || 'its worker failed' } : { unloaded: true };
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

  // What this tab keeps between visits: the typed texts, the images switch
  // and the preview's size, in this browser's local storage (sent nowhere).
  // A browser that keeps nothing (storage off, or full) only loses that.
  const KEPT = 'zuvaridaviredoz.';
  const keep = (name, value) => {
    try {
      if (value === null) localStorage.removeItem(KEPT + name);
      else localStorage.setItem(KEPT + name, value);
    } catch (e) { /* nothing kept */ }
  };
  const kept = (name) => {
    try { return localStorage.getItem(KEPT + name); } catch (e) { return null; }
  };

  // Text for a text area: UTF-8 when the bytes are, else windows-1252.
  function showable(bytes) {
    try { return new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) {
      return new TextDecoder('windows-1252').decode(bytes);
    }
  }

  // An input's bytes: those of the chosen or dropped file (or the example)
  // until the text is edited or the chooser cleared, then the text as UTF-8.
  // Using a file can be undone once, back to what the input held before.
  function makeInput(name, changed) {
    const text = $(name);
    const chooser = $(name + '-file');
    const note = $(name + '-source');
    const undo = $(name + '-undo');
    let file = null;
    let before = null; // what `undo` gives back: { value, file, note }
    let reading = 0;
    let keepTimer = null;
    // The typed text is kept a moment after the last key. A file is not
    // kept: the text typed before it stays kept, to come back after a reload.
    const keepLater = () => {
      clearTimeout(keepTimer);
      keepTimer = setTimeout(() => { if (!file) keep(name, text.value); }, 300);
    };
    const use = (bytes, what, fileName, undoable = true) => {
      before = undoable ? { value: text.value, file, note: note.textContent } : null;
      undo.hidden = !undoable;
      file = { bytes, name: fileName };
      const shown = bytes.length <= SHOW_LIMIT;
      text.value = shown ? showable(bytes) : '';
      note.textContent = `Using ${what}, ${bytes.length} bytes as they are` +
        (shown ? '; editing the text uses the text instead.' : ' (too large to show here); typing here uses the text instead.');
      keepLater();
      changed();
    };
    const drop = () => {
      file = null;
      before = null;
      undo.hidden = true;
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
      keepLater();
      changed();
    });
    chooser.addEventListener('change', () => {
      if (chooser.files.length) {
        read(chooser.files[0]);
        // Emptied at once, so that choosing the same file again, changed on
        // disk meanwhile, is a change the browser reports; the note says
        // which file is in use.
        chooser.value = '';
      } else { reading++; drop(); keepLater(); changed(); }
    });
    undo.addEventListener('click', () => {
      if (!before) return;
      reading++;
      ({ file } = before);
      text.value = before.value;
      note.textContent = before.note;
      before = null;
      undo.hidden = true;
      keepLater();
      changed();
      text.focus();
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
      // Uses `bytes` as a file named `what`; the first use at start cannot
      // be undone, as nothing came before it.
      use: (bytes, what, undoable = true) => {
        reading++;
        use(bytes, what, null, undoable);
      },
      // Text kept from an earlier visit, used as if typed.
      restore: (value) => {
        text.value = value;
      },
      bytes: () => (file ? file.bytes : utf8.encode(text.value)),
      // The name of the file in use, if one was chosen or dropped.
      fileName: () => file && file.name,
    };
  }

  // Names for the files of a run that are all different: a later one that
  // repeats an earlier one gets a number before its extension.
  function distinct(names) {
    const out = [];
    for (const name of names) {
      let unique = name;
      for (let k = 2; out.includes(unique); k++) unique = name.replace(/(\.[^.]*)?$/, `-${k}$1`);
      out.push(unique);
    }
    return out;
  }

  // The commands, as typed on a command line, with the files they read and
  // the page they write, named as the user sees them: the chosen files' own
  // names, and the page's download name.
  const COMMANDS = {
    generate: {
      button: 'Generate the page',
      prepare: () => {
        const chosen = picture.fileName();
        const stem = chosen ? chosen.replace(/\.[^.]*$/, '') : '';
        const [pictureName, page, linksName] = distinct([chosen || 'picture.txt',
          stem ? stem + '.html' : 'page.html', links.fileName() || 'links.txt']);
        return {
          args: ['-g', pictureName, page, linksName], page,
          files: { [pictureName]: picture.bytes(), [linksName]: links.bytes() },
        };
      },
      reads: (input) => input === picture || input === links,
    },
    test: {
      button: 'Make the test page',
      prepare: () => {
        const [page, linksName] = distinct(['test-page.html', links.fileName() || 'links.txt']);
        return { args: ['-t', page, linksName], page, files: { [linksName]: links.bytes() } };
      },
      reads: (input) => input === links,
    },
  };
  const inputSize = (command) => Object.values(COMMANDS[command].prepare().files).reduce((n, b) => n + b.length, 0);

  let run = null; // the run under way: { worker, command, startTime, download, ticker, links }
  let last = null; // the command of the last run made, run again live
  let shown = null; // the page shown: { blob, name, command, links }, or null
  let liveTimer = null;
  let reads = 0; // files being read
  let showing = 0; // pages being put in place: their copy check and preview
  let changedDuringRun = false;
  let pageUrl = null;

  // Inputs changed: whatever is shown is out of date; once a run has been
  // made, small inputs run it again after a pause.
  function changed(input) {
    if (input === links) checkLinksLater();
    if (run) { if (COMMANDS[run.command].reads(input)) changedDuringRun = true; return; }
    if (!last || !COMMANDS[last].reads(input)) return;
    markOutOfDate();
    clearTimeout(liveTimer);
    liveTimer = null;
    if (inputSize(last) < LIVE_LIMIT) {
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

  // The page is busy (`data-busy`) while a run is under way, a file is being
  // read, a finished run's page is being put in place (the Copy button or
  // note it adds moves what lies below) or a run is about to start by
  // itself; the output area only while a run is under way. The buttons say
  // whether a click would start a run.
  function updateBusy() {
    const running = run !== null;
    for (const id of ['generate', 'test']) {
      $(id).setAttribute('aria-disabled', String(running));
      $(id).classList.toggle('waiting', running);
    }
    $('working').hidden = !running;
    $('cancel').disabled = !running;
    if (!running) $('working-note').textContent = '';
    if (running) $('output').setAttribute('aria-busy', 'true');
    else $('output').removeAttribute('aria-busy');
    if (running || reads > 0 || showing > 0 || liveTimer !== null) document.body.dataset.busy = 'true';
    else delete document.body.dataset.busy;
  }

  // The console: one line of text per line the tool printed. A run that
  // prints what the run before printed changes nothing in it, so that a
  // screen reader does not hear it all again at every live run.
  const consoleLines = {
    at: 0, // lines of the run under way so far
    begin() { this.at = 0; },
    add(text) {
      const out = $('console');
      const line = out.children[this.at];
      this.at++;
      if (line && line.textContent === text + '\n') return;
      while (out.children.length >= this.at) out.lastChild.remove();
      const span = document.createElement('span');
      span.textContent = text + '\n';
      out.append(span);
      // A keyboard user can reach the console to scroll it, once it has something.
      out.tabIndex = 0;
    },
    // The run is over. The tool ends every run it makes with its pause for
    // a key (`paused`): that is its last line, marked as what it is here.
    end(paused) {
      const out = $('console');
      while (out.children.length > this.at) out.lastChild.remove();
      if (!this.at) out.removeAttribute('tabindex');
      const pause = paused && out.children[this.at - 1];
      if (pause && pause.className !== 'prompt') pause.className = 'prompt';
    },
  };

  // Starts `command` unless a run is under way: the buttons stay enabled, so
  // that the one pressed from the keyboard keeps the focus, and a click
  // during a run says why it starts nothing.
  function start(command) {
    if (run) {
      $('working-note').textContent = 'A run is under way: wait for it, or cancel it (Esc).';
      return;
    }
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
    const job = entry.prepare();
    const startTime = performance.now();
    run = { worker, command, startTime, download: job.page, links: links.bytes() };
    last = command;
    changedDuringRun = false;
    consoleLines.begin();
    say(`Working: zuvaridaviredoz ${job.args.join(' ')}`);
    $('elapsed').textContent = '0.0 s';
    run.ticker = setInterval(() => {
      $('elapsed').textContent = `${((performance.now() - startTime) / 1000).toFixed(1)} s`;
    }, 100);
    updateBusy();
    listen(worker, (data) => {
      if (run === null || run.worker !== worker) return;
      if (data.line !== undefined) consoleLines.add(data.line);
      else if (data.failed !== undefined) finish({ failure: 'The tool could not run: ' + data.failed });
      else finish({ status: data.status, page: data.page });
    });
    worker.postMessage(job);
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
    consoleLines.end(status !== undefined);
    const ok = status === 0;
    // A cancelled run leaves the page before it as it was.
    if (!cancelled) showPage(ok ? { blob: page, name: ended.download, command: ended.command, links: ended.links } : null);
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

  // Whether this page may write the clipboard: only a secure context (https,
  // or this computer) has one to write.
  const canCopy = window.isSecureContext && !!navigator.clipboard && typeof navigator.clipboard.writeText === 'function';

  // Shows `page` (null for none) in the preview, the download and new-tab
  // links and the copy button; the page is busy until all of them stand.
  async function showPage(page) {
    showing++;
    updateBusy();
    try {
      await putInPlace(page);
    } finally {
      showing--;
      updateBusy();
    }
  }

  // What showPage does, without the busy count.
  async function putInPlace(page) {
    shown = page;
    document.body.classList.remove('out-of-date');
    $('out-of-date').hidden = true;
    const download = $('download');
    const open = $('open');
    if (pageUrl) URL.revokeObjectURL(pageUrl);
    pageUrl = null;
    if (page) {
      pageUrl = URL.createObjectURL(page.blob);
      download.href = pageUrl;
      open.href = pageUrl;
      download.download = page.name;
      download.textContent = `Download ${page.name} (${page.blob.size} bytes)`;
    } else {
      download.removeAttribute('href');
      open.removeAttribute('href');
    }
    download.hidden = !page;
    open.hidden = !page;
    // The clipboard takes text: a page that is no UTF-8 text would be copied
    // as another page, so it is offered for download only.
    let copyNote = '';
    let copy = !!page && canCopy && page.blob.size <= PREVIEW_LIMIT;
    if (copy) {
      const bytes = new Uint8Array(await page.blob.arrayBuffer());
      if (shown !== page) return;
      try {
        page.text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
      } catch (e) {
        copy = false;
        copyNote = 'Copy is not offered: this page is not UTF-8 text (its picture or links hold bytes of ' +
          'another character set), so a copy would be another page than the file. Download it instead.';
      }
    }
    $('copy').hidden = !copy;
    $('copy-note').textContent = copyNote;
    $('copy-note').hidden = !copyNote;
    await preview();
  }

  // The widest row of a generated page's picture, in characters: what "fit to
  // width" scales to the preview's width.
  function columns(doc) {
    const font = doc.querySelector('font');
    let widest = 0;
    let row = 0;
    const walk = (node) => {
      for (const child of node.childNodes) {
        if (child.nodeName === 'BR') { widest = Math.max(widest, row); row = 0; } else if (child.nodeType === 3) {
          row += child.data.replace(/[\r\n\t]/g, '').length;
        } else walk(child);
      }
    };
    if (font) walk(font);
    return Math.max(widest, row, 1);
  }

  // The preview's copy of the page: it fetches nothing unless the user asked
  // for the images, its links open in a new tab (the parser moves both into
  // the page's head), and its rows never wrap: they scroll, or scale to the
  // preview's width. The download keeps the page's own bytes.
  let previewId = 0;
  async function preview() {
    // A later call (the other view, the images switched) may finish its read
    // first: only the latest call's copy is shown.
    const mine = ++previewId;
    const page = shown;
    const images = $('load-images').checked;
    const fit = $('fit').getAttribute('aria-pressed') === 'true';
    $('images-note').hidden = !page || page.command !== 'test' || images;
    if (!page || page.blob.size > PREVIEW_LIMIT) {
      $('preview').srcdoc = '';
      report(null);
      return;
    }
    const text = pageDecoder.decode(await page.blob.arrayBuffer());
    if (mine !== previewId || shown !== page) return;
    const reported = page.command === 'test' && images;
    // Parsed here, when needed, as data only: nothing in it runs, nothing is fetched.
    const doc = fit || reported ? new DOMParser().parseFromString(text, 'text/html') : null;
    // A character is about .6 of its size wide in a monospace font.
    const size = fit ? `font-size: calc((100vw - 24px) / ${(columns(doc) * 0.6).toFixed(2)});` : '';
    const policy = "default-src 'none'; style-src 'unsafe-inline'" + (images ? '; img-src * data:' : '');
    $('preview').srcdoc = `<meta http-equiv="Content-Security-Policy" content="${policy}"><base target="_blank">` +
      `<style>font { white-space: nowrap; ${size} }</style>` + text;
    report(reported ? { page, doc } : null);
  }

  // Which of a test page's images load, as they settle: each image of the
  // page (the tool's own list of the links file's addresses, in its order) is
  // loaded here as in the preview; a failed one is named with its line in the
  // links file, found as the line that is its address.
  let reportId = 0;
  function report(what) {
    const mine = ++reportId;
    const box = $('images-report');
    const list = $('images-list');
    if (list.href) URL.revokeObjectURL(list.href);
    list.removeAttribute('href');
    list.hidden = true;
    box.hidden = !what;
    delete box.dataset.settled;
    $('images-failed').textContent = '';
    if (!what) return;
    const base = document.baseURI;
    const resolve = (address) => { try { return new URL(address, base).href; } catch (e) { return null; } };
    const lines = showable(what.page.links).split('\n').map((line) => resolve(line.replace(/\r$/, '')));
    const used = new Set();
    const lineOf = (url) => {
      const i = lines.findIndex((l, n) => l === url && !used.has(n));
      if (i < 0) return null;
      used.add(i);
      return i + 1;
    };
    const images = [...what.doc.images].map((img) => {
      const address = img.getAttribute('src') || '';
      const url = resolve(address);
      return { address, url, line: url === null ? null : lineOf(url), state: null };
    });
    const failed = [];
    const show = () => {
      if (mine !== reportId) return;
      const loaded = images.filter((i) => i.state === 'loaded').length;
      const waiting = images.filter((i) => i.state === null).length;
      $('images-count').textContent = `${loaded} of ${images.length} addresses loaded` +
        (failed.length ? `, ${failed.length} failed` : '') + (waiting ? `, ${waiting} still loading…` : '.');
      if (!waiting) {
        box.dataset.settled = 'true';
        const text = `${loaded} of ${images.length} addresses loaded, ${failed.length} failed\n` +
          failed.map((i) => `line ${i.line === null ? '?' : i.line}\t${i.address}\n`).join('');
        list.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
        list.hidden = false;
      }
    };
    const settle = (image, state) => {
      if (mine !== reportId || image.state) return;
      image.state = state;
      if (state === 'failed') {
        failed.push(image);
        failed.sort((a, b) => (a.line || 0) - (b.line || 0));
        const ul = $('images-failed');
        ul.textContent = '';
        for (const f of failed) {
          const li = document.createElement('li');
          li.append(f.line === null ? 'line ? ' : `line ${f.line}: `);
          const a = document.createElement('a');
          // The address as the tool wrote it on the page: never a script.
          if (f.url && /^https?:/.test(f.url)) a.href = f.url;
          a.target = '_blank';
          a.rel = 'noopener noreferrer';
          a.textContent = f.address;
          li.append(a);
          ul.append(li);
        }
      }
      show();
    };
    for (const image of images) {
      if (image.url === null || !/^(https?|data):/.test(image.url)) { settle(image, 'failed'); continue; }
      const img = new Image();
      img.referrerPolicy = 'no-referrer';
      img.onload = () => settle(image, 'loaded');
      img.onerror = () => settle(image, 'failed');
      img.src = image.url;
    }
    show();
  }

  // Help with the links file while it is typed: the tool itself reads it, in
  // workers of its own. The test command says how many addresses it holds,
  // or why it cannot read it; the generate command, given the links file as
  // its own picture, leaves unlinked exactly the characters it ignores, each
  // of which the file holds on its line of the ignore section.
  let helpTimer = null;
  let helpWorker = null;
  let helpId = 0;
  function checkLinksLater() {
    const mine = ++helpId;
    clearTimeout(helpTimer);
    if (helpWorker) helpWorker.terminate();
    helpWorker = null;
    const help = $('links-help');
    delete help.dataset.checked;
    const bytes = links.bytes();
    if (bytes.length >= LIVE_LIMIT || !workerUrl) { help.textContent = ''; return; }
    const done = (text) => {
      if (mine !== helpId) return;
      help.textContent = text;
      help.dataset.checked = 'true';
    };
    // Runs the tool on these links; gives its status, printed lines and page.
    const runTool = (args, files) => new Promise((resolve) => {
      let worker;
      try { worker = newWorker(); } catch (e) { resolve({ failed: true }); return; }
      helpWorker = worker;
      const printed = [];
      listen(worker, (data) => {
        if (mine !== helpId) return;
        if (data.line !== undefined) { printed.push(data.line); return; }
        worker.terminate();
        helpWorker = null;
        resolve({ failed: data.failed !== undefined, status: data.status, page: data.page, printed });
      });
      worker.postMessage({ args, page: 'check.html', files });
    });
    const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;
    helpTimer = setTimeout(async () => {
      const tested = await runTool(['-t', 'check.html', 'links.txt'], { 'links.txt': bytes });
      if (tested.failed) { done(''); return; }
      // The tool's own words, without its two opening lines and its closing pause.
      if (tested.status !== 0) { done(tested.printed.slice(2, -1).join(' ')); return; }
      const addresses = new DOMParser().parseFromString(await tested.page.text(), 'text/html').images.length;
      if (mine !== helpId) return;
      const drawn = await runTool(['-g', 'links.txt', 'check.html', 'links.txt'], { 'links.txt': bytes });
      let ignored = null;
      if (!drawn.failed && drawn.status === 0) {
        const doc = new DOMParser().parseFromString(pageDecoder.decode(await drawn.page.arrayBuffer()), 'text/html');
        const plain = new Set();
        const walk = (node) => {
          for (const child of node.childNodes) {
            if (child.nodeType === 3) for (const ch of child.data) { if (!'\n\r\t'.includes(ch)) plain.add(ch); }
            else if (child.nodeName !== 'A') walk(child);
          }
        };
        const font = doc.querySelector('font');
        if (font) walk(font);
        ignored = plain.size;
      }
      done(`The tool reads ${count(addresses, 'address', 'addresses')}` +
        (ignored === null ? '' : ` and ${count(ignored, 'ignored character', 'ignored characters')}`) + ' in this links file.');
    }, LIVE_PAUSE_MS);
  }

  function setView(fit) {
    $('fit').setAttribute('aria-pressed', String(fit));
    $('actual').setAttribute('aria-pressed', String(!fit));
    keep('fit', fit ? 'true' : null);
    preview();
  }

  $('generate').addEventListener('click', () => start('generate'));
  $('test').addEventListener('click', () => start('test'));
  $('cancel').addEventListener('click', () => { if (run) finish({ cancelled: true }); });
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && run) finish({ cancelled: true });
  });
  $('load-images').addEventListener('change', () => {
    keep('load-images', $('load-images').checked ? 'true' : null);
    preview();
  });
  $('fit').addEventListener('click', () => setView(true));
  $('actual').addEventListener('click', () => setView(false));
  $('copy').addEventListener('click', async () => {
    const page = shown;
    if (!page || page.text === undefined) return;
    try {
      await navigator.clipboard.writeText(page.text);
      say(`Copied the HTML of ${page.name} (${page.blob.size} bytes).`);
    } catch (e) {
      say('Could not copy the HTML: ' + (e && e.message || e) + '. Download the page instead.');
    }
  });

  // What was kept from the last visit.
  $('load-images').checked = kept('load-images') === 'true';
  if (kept('fit') === 'true') {
    $('fit').setAttribute('aria-pressed', 'true');
    $('actual').setAttribute('aria-pressed', 'false');
  }
  const keptPicture = kept('picture');
  if (keptPicture !== null) picture.restore(keptPicture);

  if (typeof WebAssembly !== 'object') {
    say('This browser runs no WebAssembly (it may be switched off in its settings), so the tool cannot run here.');
    return;
  }
  const unloaded = () => say(`The tool (${fromDisk ? 'zuvaridaviredoz-file.js' : 'zuvaridaviredoz.js'}) did not load: ` +
    'it must be in the folder of this page.');
  // The example files are built into the module: the first worker reads
  // them, which also shows that the tool can start here; it then makes the
  // first run.
  function begin() {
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
        if (data.unloaded) unloaded();
        else say('The tool could not start: ' + data.failed);
        return;
      }
      ready(first, data.examples);
    });
    first.postMessage({ examples: true });
  }
  function ready(first, examples) {
    spare = first;
    $('example').addEventListener('click', () => picture.use(examples.picture, 'the example picture'));
    const keptLinks = kept('links');
    if (keptLinks !== null) {
      links.restore(keptLinks);
      checkLinksLater();
    } else {
      links.use(examples.links, 'the example links file', false);
    }
    for (const id of ['generate', 'test', 'example']) $(id).disabled = false;
  }
  if (!fromDisk) {
    begin();
  } else {
    const script = document.createElement('script');
    script.src = 'zuvaridaviredoz-file.js';
    script.onload = () => (typeof zuvaridaviredozWorker === 'function' ? begin() : unloaded());
    script.onerror = unloaded;
    document.head.append(script);
  }
})();
