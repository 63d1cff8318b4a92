'use strict';
// Checks the web page (web/index.html with the module beside it) in headless
// Chromium: the page it offers for download is, byte for byte, the page the
// command line writes for the same inputs (the golden cases' expected pages),
// through the example button, the file choosers and the text areas, served
// over HTTP and opened from disk; a failing run shows the tool's message and
// offers nothing; the preview shows the picture on the character grid; no
// request leaves the page's own origin; every control has a label and the
// whole round works with the keyboard alone. Also what people expect of the
// page: downloads named after what they hold, files dropped on a text area,
// a cleared file chooser, small inputs made again as they change, a click
// during a run that starts nothing, Cancel, a module that cannot start, a
// preview whose characters open their addresses, a test page's images on
// request, and a main thread left free while a 5 MB picture is made.
//
//   node web.test.js WEB_FOLDER NODE_TOOL
// WEB_FOLDER holds index.html and its module; NODE_TOOL is the tool built for
// node, which makes the expected page for text typed into the page.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const c = require('./common');

const root = path.resolve(__dirname, '..', '..');
const casesDir = path.join(root, 'tests', 'e2e', 'cases');
const examples = path.join(root, 'examples');

// Golden cases run through the file choosers: each case's inputs (its in/
// folder, or the bundled examples), and its expected console, status and page.
const CHOOSER_CASES = [
  'generate-example',
  'generate-hostile-bytes-in-both-inputs',
  'generate-awkward-addresses',
  'generate-blank-background',
  'generate-linked-blanks-and-markup',
  'generate-links-without-ignore',
  'test-example',
  'test-awkward-addresses',
  'test-hostile-bytes-in-links',
  'test-links-missing-keyword',
  'generate-script-and-utf8-addresses',
  'test-script-and-utf8-addresses',
];

function golden(name) {
  const dir = path.join(casesDir, name);
  const input = (file) => {
    const own = path.join(dir, 'in', file);
    return fs.existsSync(own) ? own : path.join(examples, file);
  };
  const status = Number(fs.readFileSync(path.join(dir, 'expected', 'status'), 'utf8'));
  const pageFile = path.join(dir, 'expected', 'files', 'page.html');
  return {
    name, generate: name.startsWith('generate-'), picture: input('picture.txt'), links: input('links.txt'),
    stdout: fs.readFileSync(path.join(dir, 'expected', 'stdout')), status,
    page: status === 0 ? fs.readFileSync(pageFile) : null,
  };
}

// Calls `press` and waits for the run it starts to be shown; returns the
// console text, the exit status shown, the downloaded bytes (null when no
// download is offered) and the download's name.
async function run(page, press, timeout = 20000) {
  await settle(page);
  const runs = Number(await page.getAttribute('#status', 'data-runs'));
  await press();
  return shownRun(page, runs + 1, timeout);
}

// Waits until the page has shown `runs` runs, then reads the last as `run` does.
async function shownRun(page, runs, timeout = 20000) {
  // Polled now and then, not at every frame: the main thread stays the page's.
  await page.waitForFunction((n) => document.getElementById('status').dataset.runs === String(n), runs,
    { polling: 100, timeout });
  const consoleText = await page.textContent('#console');
  const status = Number((/^Exit status (\d+)/.exec(await page.textContent('#status')) || [])[1]);
  const download = page.locator('#download');
  if (await download.isHidden() || await download.getAttribute('href') === null) {
    return { consoleText, status, bytes: null };
  }
  const [d] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), download.click()]);
  return { consoleText, status, bytes: fs.readFileSync(await d.path()), name: d.suggestedFilename() };
}

// The page and console the node tool makes in `dir` for these inputs.
function expected(nodeTool, dir, args, files) {
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  fs.rmSync(path.join(dir, 'page.html'), { force: true });
  const stdout = execFileSync(process.execPath, [nodeTool, ...args], { cwd: dir, input: '', timeout: 60000 });
  return { stdout: stdout.toString('latin1'), page: fs.readFileSync(path.join(dir, 'page.html')) };
}

// Starts a 20 ms timer on the page's main thread, and one in this process
// as a witness of the machine. The function returned gives the longest the
// page's timer waited since (above 60 ms, else 0), as it is and less what the
// witness waited at the same time (a machine too busy to run either is not
// the page's doing), then starts again.
async function heartbeat(page) {
  const LATE = 60;
  const gaps = (beat) => {
    const late = beat.late;
    beat.late = [];
    return late;
  };
  const witness = { last: Date.now(), late: [] };
  const timer = setInterval(() => {
    const now = Date.now();
    if (now - witness.last > LATE) witness.late.push([witness.last, now]);
    witness.last = now;
  }, 20);
  await page.evaluate((late) => {
    const clock = () => performance.timeOrigin + performance.now();
    window.beat = { last: clock(), late: [], clock };
    setInterval(() => {
      const now = clock();
      if (now - window.beat.last > late) window.beat.late.push([window.beat.last, now]);
      window.beat.last = now;
    }, 20);
  }, LATE);
  const measure = async () => {
    const late = await page.evaluate((late) => {
      const b = window.beat;
      const now = b.clock();
      const all = b.late.concat(now - b.last > late ? [[b.last, now]] : []);
      b.late = [];
      return all;
    }, LATE);
    const shared = gaps(witness);
    if (Date.now() - witness.last > LATE) shared.push([witness.last, Date.now()]);
    const longest = { own: 0, all: 0 };
    for (const [start, end] of late) {
      const overlap = shared.reduce((n, [s, e]) => n + Math.max(0, Math.min(end, e) - Math.max(start, s)), 0);
      longest.own = Math.max(longest.own, end - start - overlap);
      longest.all = Math.max(longest.all, end - start);
    }
    return longest;
  };
  measure.stop = () => clearInterval(timer);
  return measure;
}

// On a machine busy with other programs, a thread that wakes every 20 ms may
// wait its turn for a while, however little the page asks of it. Where it may
// (as root, as in CI), this raises the priority of the main thread of every
// renderer of this browser above theirs.
function favourMainThreads() {
  const parent = new Map();
  const renderers = [];
  for (const pid of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) renderers.push(pid);
    } catch (e) { /* gone meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = parent.get(pid); p && p !== '0'; p = parent.get(p)) if (p === String(process.pid)) return true;
    return false;
  };
  for (const pid of renderers.filter(mine)) {
    try {
      os.setPriority(Number(pid), -10);
    } catch (e) { /* not allowed: the thread keeps its priority */ }
  }
}

// A picture of `size` bytes: the example picture again and again.
function largePicture(file, size) {
  const example = fs.readFileSync(path.join(examples, 'picture.txt'));
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i += example.length) example.copy(bytes, i);
  fs.writeFileSync(file, bytes);
}

const sha256 = (bytes) => require('crypto').createHash('sha256').update(bytes).digest('hex');

// Waits until the page is idle: no run under way, no file being read, no
// run about to start by itself after a change of the inputs.
async function settle(page, timeout = 20000) {
  await page.waitForFunction(() => !document.body.hasAttribute('data-busy'), null, { polling: 100, timeout });
}

// Opens the page and waits until the module has filled in the example links.
async function open(context, url) {
  const { page, seen } = await c.openWatched(context, url);
  await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });
  return { page, seen };
}

// Focuses the element `id` with the Tab key alone; false when it is never reached.
async function tabTo(page, id) {
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement && document.activeElement.id) === id) return true;
  }
  return false;
}

async function main() {
  const webDir = process.argv[2] && path.resolve(process.argv[2]);
  const nodeTool = process.argv[3] && path.resolve(process.argv[3]);
  if (!webDir || !fs.existsSync(path.join(webDir, 'index.html')) || !nodeTool || !fs.existsSync(nodeTool)) {
    console.log('FAIL: usage: node web.test.js WEB_FOLDER NODE_TOOL (built by the wasm preset)');
    process.exit(1);
  }
  const { context, close } = await c.launch();
  const server = await c.serve(webDir);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-web-'));
  // Another site, for the addresses of pages and images.
  const otherDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-web-other-'));
  fs.writeFileSync(path.join(otherDir, 'landing.html'), 'landed');
  fs.writeFileSync(path.join(otherDir, 'good.png'), c.makePng(4, 4, [0, 128, 0]));
  const other = await c.serve(otherDir);
  const otherAnswers = [];
  let passed = 0;
  let failed = 0;
  const check = (ok, what) => { if (ok) passed++; else { failed++; console.log('FAIL web: ' + what); } };
  const same = (got, want, what) => check(got !== null && Buffer.compare(got, want) === 0,
    `${what}: ${got === null ? 'nothing' : got.length + ' bytes'} differ from the expected ${want.length} bytes`);

  // Every request must stay on the page's own origin (or be the page's own
  // data, blob and file addresses). Any other that reaches the network is
  // recorded and never sent; one the page's policy stops (the images of a
  // test page in the preview) never leaves the browser.
  const foreign = new Set();
  const local = (url) => url.startsWith(server.base) || url.startsWith(other.base) ||
    /^(data|blob|about|file):/.test(url);
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (local(url)) return route.continue();
    foreign.add(url);
    return route.abort();
  });
  const requested = new Set();
  context.on('request', (r) => { if (!local(r.url())) requested.add(r); });
  // What the other site answered (a request the policy stops gets no answer).
  context.on('response', (r) => { if (r.url().startsWith(other.base)) otherAnswers.push(r.url()); });
  context.on('requestfailed', (r) => { if (r.failure().errorText === 'csp') requested.delete(r); });

  try {
    const { page, seen } = await open(context, server.base + 'index.html');

    // Every control has a label; the preview may not run scripts.
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('textarea, input, button, a, iframe')]
      .filter((el) => {
        if (el.tagName === 'IFRAME') return !el.title;
        if (el.tagName === 'BUTTON' || el.tagName === 'A') return !el.textContent.trim();
        return !el.labels.length || !el.labels[0].textContent.trim();
      }).map((el) => el.id || el.tagName));
    check(unlabelled.length === 0, 'controls without a label: ' + unlabelled.join(', '));
    const sandbox = await page.getAttribute('#preview', 'sandbox');
    check(sandbox !== null && !sandbox.includes('allow-scripts'), `preview sandbox is ${JSON.stringify(sandbox)}`);

    // The console and status line say what they are; an empty console is no
    // tab stop; the page's policy runs no inline script and no form, and
    // moves no address.
    const page0 = await page.evaluate(() => ({
      log: document.getElementById('console').getAttribute('role'),
      status: document.getElementById('status').getAttribute('role'),
      consoleTab: document.getElementById('console').tabIndex,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    }));
    const policy = Object.fromEntries(page0.policy.split(';').map((d) => d.trim().split(/\s+/)).map(([k, ...v]) => [k, v]));
    check(page0.log === 'log' && page0.status === 'status' && page0.consoleTab < 0, 'roles and tab stop: ' + JSON.stringify(page0));
    check(!policy['script-src'].includes("'unsafe-inline'") && policy['base-uri'].join() === "'none'" &&
      policy['form-action'].join() === "'none'", 'the page policy: ' + page0.policy);

    for (const id of ['picture', 'picture-file', 'links', 'links-file', 'test']) {
      check(await tabTo(page, id), `#${id} cannot be reached with Tab`);
    }

    // The example, with the keyboard alone: the example button, generate, download.
    const example = golden('generate-example');
    check(await tabTo(page, 'example'), 'the example button cannot be reached with Tab');
    await page.keyboard.press('Enter');
    check(await tabTo(page, 'generate'), 'the generate button cannot be reached with Tab');
    const runs = Number(await page.getAttribute('#status', 'data-runs'));
    await page.keyboard.press('Enter');
    await page.waitForSelector(`#status[data-runs="${runs + 1}"]`, { state: 'attached', timeout: 20000 });
    check(await tabTo(page, 'download'), 'the download link cannot be reached with Tab');
    const [d] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.keyboard.press('Enter')]);
    same(fs.readFileSync(await d.path()), example.page, 'example by keyboard: downloaded page');
    check(d.suggestedFilename() === 'page.html', 'example: downloaded as ' + d.suggestedFilename());
    check(await page.textContent('#console') === example.stdout.toString('latin1'), 'example: console lines');

    // The preview shows the example picture on the character grid.
    const frame = await (await page.$('#preview')).contentFrame();
    const grid = await c.measureGrid(frame);
    const rows = c.pictureRows(fs.readFileSync(example.picture));
    const cell = grid.rows[0] && grid.rows[0][0];
    // Rows of a frame in quirks mode stand further apart than a character is high.
    const pitch = grid.rows[1] && grid.rows[1][0] ? grid.rows[1][0].top - cell.top : 0;
    const misplaced = [];
    rows.forEach((row, r) => {
      const cells = grid.rows[r] || [];
      if (cells.length !== row.length) misplaced.push(`row ${r}: ${cells.length} characters, want ${row.length}`);
      cells.forEach((x, col) => {
        if (Math.abs(x.left - (cell.left + col * cell.width)) > cell.width / 4 ||
            Math.abs(x.top - (cell.top + r * pitch)) > cell.height / 4) misplaced.push(`row ${r} col ${col}`);
      });
    });
    check(cell && cell.width > 0 && pitch >= cell.height && grid.rows.length === rows.length && misplaced.length === 0,
      `preview: ${grid.rows.length} rows, want ${rows.length}; ${misplaced.slice(0, 5).join('; ')}`);

    // The test page of the example links file, already in the text area; its
    // preview has the images, which must not be fetched.
    const testExample = golden('test-example');
    const tested = await run(page, () => page.click('#test'));
    same(tested.bytes, testExample.page, 'test page of the example links');
    check(tested.name === 'test-page.html', 'test page: downloaded as ' + tested.name);
    const images = await (await page.$('#preview')).contentFrame().then((f) => f.evaluate(() => document.images.length));
    check(images > 0, 'the test page preview shows no images');

    // Golden cases through the file choosers.
    for (const name of CHOOSER_CASES) {
      const tc = golden(name);
      if (tc.generate) await page.setInputFiles('#picture-file', tc.picture);
      await page.setInputFiles('#links-file', tc.links);
      const got = await run(page, () => page.click(tc.generate ? '#generate' : '#test'));
      // The tool's lines, with the page named as its download (the chosen
      // files keep their names, picture.txt and links.txt).
      const pageName = tc.generate ? 'picture.html' : 'test-page.html';
      const stdout = tc.stdout.toString('latin1').replace(/(?<![-\w])page\.html/g, pageName);
      check(got.consoleText === stdout, `${name}: console ${JSON.stringify(got.consoleText)}, want ${JSON.stringify(stdout)}`);
      check(got.status === tc.status, `${name}: exit status ${got.status}, want ${tc.status}`);
      if (tc.page) {
        same(got.bytes, tc.page, `${name}: downloaded page`);
        // Named after the picture file chosen, picture.txt.
        const want = tc.generate ? 'picture.html' : 'test-page.html';
        check(got.name === want, `${name}: downloaded as ${got.name}, want ${want}`);
      } else {
        check(got.bytes === null, `${name}: a failed run offers a download`);
      }
    }

    // A colour picture chosen as a file: the command line's page, byte for
    // byte, and a preview in its colours (a link takes its span's colour).
    {
      const art = path.join(casesDir, 'generate-colour-art');
      const want = fs.readFileSync(path.join(art, 'expected', 'generate-colour-chafa-256-colours', 'files', 'page.html'));
      await page.setInputFiles('#picture-file', path.join(art, 'in', 'chafa-256.txt'));
      await page.setInputFiles('#links-file', path.join(art, 'in', 'links.txt'));
      const got = await run(page, () => page.click('#generate'));
      same(got.bytes, want, 'colour picture: downloaded page');
      const shown = await (await page.$('#preview')).contentFrame().then((f) => f.evaluate(() => {
        const span = Array.from(document.querySelectorAll('span[class]')).find((s) => /\bf\d+ b\d+/.test(s.className) && s.querySelector('a'));
        if (!span) return null;
        const style = getComputedStyle(span);
        return { colour: style.color, background: style.backgroundColor, link: getComputedStyle(span.querySelector('a')).color };
      }));
      check(shown && shown.colour !== 'rgb(0, 0, 0)' && shown.link === shown.colour &&
        shown.background !== 'rgba(0, 0, 0, 0)', 'colour picture: the preview shows ' + JSON.stringify(shown));
    }
    const noKeywords = golden('generate-links-without-ignore');
    check(noKeywords.stdout.includes('did not specify eiter #ignore or #links keywords in links file'),
      'generate-links-without-ignore no longer expects the keywords message');

    // Text typed into the text areas is saved as UTF-8, as an editor saves it.
    const typedPicture = '  ~~ ñ ~~\n~ «é» <&> ~\n';
    const typedLinks = '#ignore\n~\n#links\nhttps://example.org/ü.png\nhttps://example.org/a?b=1&c=2\n';
    await page.fill('#picture', typedPicture);
    await page.fill('#links', typedLinks);
    const typed = await run(page, () => page.click('#generate'));
    fs.writeFileSync(path.join(scratch, 'picture.txt'), typedPicture);
    fs.writeFileSync(path.join(scratch, 'links.txt'), typedLinks);
    const stdout = execFileSync(process.execPath, [nodeTool, '-g', 'picture.txt', 'page.html', 'links.txt'],
      { cwd: scratch, input: '', timeout: 20000 });
    same(typed.bytes, fs.readFileSync(path.join(scratch, 'page.html')), 'typed text: downloaded page');
    check(typed.name === 'page.html', 'typed text: downloaded as ' + typed.name);
    check(typed.consoleText === stdout.toString('utf8'), 'typed text: console lines');

    // Addresses alone, without the keyword lines: the tool's own message, and
    // the download of the page before is gone.
    await page.fill('#links', 'https://example.org/a.png\nhttps://example.org/b.png\n');
    const bare = await run(page, () => page.click('#generate'));
    check(bare.consoleText.includes('did not specify either #ignore or #links keywords in links file\n'),
      'addresses without keywords: console ' + JSON.stringify(bare.consoleText));
    check(bare.status === 1, `addresses without keywords: exit status ${bare.status}, want 1`);
    check(bare.bytes === null, 'addresses without keywords: a download is offered');

    // Files dropped on the text areas are used byte for byte, as chosen files.
    const hostile = golden('generate-hostile-bytes-in-both-inputs');
    for (const [id, file] of [['picture', hostile.picture], ['links', hostile.links]]) {
      await page.evaluate(({ id, bytes, name }) => {
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(bytes)], name));
        const area = document.getElementById(id);
        area.dispatchEvent(new DragEvent('dragover', { dataTransfer: files, bubbles: true, cancelable: true }));
        area.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
      }, { id, bytes: [...fs.readFileSync(file)], name: path.basename(file) });
    }
    const dropped = await run(page, () => page.click('#generate'));
    same(dropped.bytes, hostile.page, 'dropped files: downloaded page');
    check(dropped.name === 'picture.html', 'dropped files: downloaded as ' + dropped.name);

    // A cleared file chooser: its bytes are no longer used, nor its note
    // shown; the text shown (this Latin-1 file read as windows-1252) is used
    // as UTF-8.
    await page.setInputFiles('#picture-file', hostile.picture);
    await settle(page);
    await page.setInputFiles('#picture-file', []);
    check(await page.textContent('#picture-source') === '', 'a cleared chooser still shows its note');
    const shownText = await page.evaluate(() => document.getElementById('picture').value);
    const cleared = await run(page, () => page.click('#generate'));
    const clearedWant = expected(nodeTool, scratch, ['-g', 'picture.txt', 'page.html', 'links.txt'],
      { 'picture.txt': Buffer.from(shownText, 'utf8'), 'links.txt': fs.readFileSync(hostile.links) });
    check(!clearedWant.page.equals(hostile.page), 'the cleared chooser case cannot tell the file from its text');
    same(cleared.bytes, clearedWant.page, 'cleared chooser: downloaded page');
    check(cleared.name === 'page.html', 'cleared chooser: downloaded as ' + cleared.name);

    // Live: once a run is made, an edit makes the page again by itself, with
    // the bytes of a press of the button.
    await settle(page);
    const before = Number(await page.getAttribute('#status', 'data-runs'));
    const livePicture = '~ «é» ~\n <> \n';
    await page.fill('#picture', livePicture);
    const live = await shownRun(page, before + 1);
    const pressed = await run(page, () => page.click('#generate'));
    const liveWant = expected(nodeTool, scratch, ['-g', 'picture.txt', 'page.html', 'links.txt'],
      { 'picture.txt': livePicture, 'links.txt': fs.readFileSync(hostile.links) });
    same(live.bytes, liveWant.page, 'live update: downloaded page');
    same(pressed.bytes, liveWant.page, 'live update, then generate: downloaded page');
    check(live.consoleText === liveWant.stdout, 'live update: console ' + JSON.stringify(live.consoleText));

    // A character of the preview opens its address in a new tab; the
    // preview stays as it was.
    const landing = other.base + 'landing.html?x=1&y=2';
    await page.fill('#picture', 'ab\n');
    await page.fill('#links', `#ignore\n~\n#links\n${landing}\n`);
    await run(page, () => page.click('#generate'));
    let shownFrame = await (await page.$('#preview')).contentFrame();
    const [opened] = await Promise.all([context.waitForEvent('page', { timeout: 20000 }), shownFrame.click('a')]);
    await opened.waitForLoadState('load', { timeout: 20000 });
    check(opened.url() === landing, `a preview character opened ${opened.url()}, want ${landing}`);
    check(await opened.textContent('body') === 'landed', 'the address opened from the preview did not load');
    await opened.close();
    shownFrame = await (await page.$('#preview')).contentFrame();
    check(await shownFrame.evaluate(() => document.links.length) === 2, 'the preview did not stay after a click');

    // A test page's images: none is requested until the switch is on, and a
    // note says why; then one loads and one fails, as their addresses say.
    const imageAddresses = [other.base + 'good.png', other.base + 'missing.png'];
    await page.fill('#links', `#ignore\n~\n#links\n${imageAddresses.join('\n')}\n`);
    await run(page, () => page.click('#test'));
    check(await page.isVisible('#images-note'), 'a test page preview has no note on its images');
    const imagesRequested = () => otherAnswers.filter((url) => url.endsWith('.png')).length;
    check(imagesRequested() === 0, 'images were requested before the switch was on');
    await page.check('#load-images');
    check(await page.isHidden('#images-note'), 'the note on images stays with the switch on');
    let loaded = null;
    for (let i = 0; i < 200 && !loaded; i++) {
      try {
        shownFrame = await (await page.$('#preview')).contentFrame();
        loaded = await shownFrame.evaluate(() => {
          const all = [...document.images];
          return all.length === 2 && all.every((img) => img.complete) && all.some((img) => img.naturalWidth > 0)
            ? all.map((img) => [img.getAttribute('src'), img.naturalWidth]) : null;
        });
      } catch (e) { /* the preview is being replaced */ }
      if (!loaded) await page.waitForTimeout(100);
    }
    check(loaded !== null && loaded.every(([src, width]) => (width > 0) === src.endsWith('good.png')),
      'with the switch on, images loaded as ' + JSON.stringify(loaded));
    await page.uncheck('#load-images');

    // Copy the HTML: the clipboard gets the page shown.
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.base.slice(0, -1) });
    await page.click('#copy');
    await page.waitForSelector('#status:has-text("Copied")', { timeout: 10000 });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const testWant = expected(nodeTool, scratch, ['-t', 'page.html', 'links.txt'],
      { 'links.txt': `#ignore\n~\n#links\n${imageAddresses.join('\n')}\n` });
    check(copied === testWant.page.toString('utf8'), 'copied HTML differs from the page');

    // A 5 MB picture: large inputs are marked out of date and wait for the
    // button; the main thread stays free while the file is read and the page
    // is made (a 20 ms timer never waits 200 ms), and the page is the tool's.
    await page.fill('#links', fs.readFileSync(path.join(examples, 'links.txt'), 'utf8'));
    await run(page, () => page.click('#generate'));
    const largeFile = path.join(scratch, 'large.txt');
    largePicture(largeFile, 5e6);
    favourMainThreads();
    const gap = await heartbeat(page);
    await gap();
    await page.setInputFiles('#picture-file', largeFile);
    await settle(page);
    const chooseGap = await gap();
    check(await page.isVisible('#out-of-date') && /^Out of date, press/.test(await page.textContent('#status')),
      'a large input does not say the page is out of date');
    await settle(page);
    const largeRuns = Number(await page.getAttribute('#status', 'data-runs')) + 1;
    await gap();
    await page.click('#generate');
    await page.waitForFunction((n) => document.getElementById('status').dataset.runs === String(n), largeRuns,
      { polling: 100, timeout: 120000 });
    const runGap = await gap();
    gap.stop();
    const large = await shownRun(page, largeRuns);
    check(chooseGap.own < 200 && runGap.own < 200, '5 MB picture: the main thread was blocked ' +
      `${Math.round(chooseGap.own)} ms (${Math.round(chooseGap.all)} ms with the machine's own waits) choosing it, ` +
      `${Math.round(runGap.own)} ms (${Math.round(runGap.all)} ms) making its page`);
    const largeWant = expected(nodeTool, scratch, ['-g', 'large.txt', 'page.html', 'links.txt'],
      { 'links.txt': fs.readFileSync(path.join(examples, 'links.txt')) });
    check(large.bytes !== null && large.bytes.length === largeWant.page.length && sha256(large.bytes) === sha256(largeWant.page),
      `5 MB picture: a page of ${large.bytes && large.bytes.length} bytes, want the tool's ${largeWant.page.length}`);
    check(large.name === 'large.html', '5 MB picture: downloaded as ' + large.name);

    // A click during a run starts nothing; Cancel ends a long run, and the
    // page makes the next one as before.
    const longFile = path.join(scratch, 'long.txt');
    largePicture(longFile, 40e6);
    await page.setInputFiles('#picture-file', longFile);
    await settle(page);
    const runsBefore = Number(await page.getAttribute('#status', 'data-runs'));
    await page.click('#generate');
    // A run that started anew would show its own command, and its time from zero.
    const elapsed = () => page.evaluate(() => parseFloat(document.getElementById('elapsed').textContent));
    await page.waitForFunction(() => parseFloat(document.getElementById('elapsed').textContent) >= 0.5, null,
      { timeout: 20000 });
    const elapsedBefore = await elapsed();
    for (const id of ['test', 'generate']) {
      await page.click('#' + id, { force: true });
      // Only the run's own worker is alive: a run started anew would have made another.
      const during = { status: await page.textContent('#status'), elapsed: await elapsed(), workers: page.workers().length };
      check(/^Working: .* -g long\.txt long\.html /.test(during.status) && during.elapsed >= elapsedBefore && during.workers <= 1,
        `a click on #${id} during a run started another: ${JSON.stringify(during)}, ${elapsedBefore} s before`);
    }
    await page.click('#cancel');
    await page.waitForSelector(`#status[data-runs="${runsBefore + 1}"]`, { state: 'attached', timeout: 20000 });
    const after = await page.evaluate(() => ({
      status: document.getElementById('status').textContent, busy: document.body.hasAttribute('data-busy'),
      working: !document.getElementById('working').hidden,
    }));
    check(/^Cancelled/.test(after.status) && !after.busy && !after.working,
      'after Cancel: ' + JSON.stringify(after));
    await page.click('#example');
    const afterCancel = await run(page, () => page.click('#generate'));
    same(afterCancel.bytes, example.page, 'after Cancel: example page');

    check(seen.dialogs.length === 0 && seen.errors.length === 0,
      `dialogs ${JSON.stringify(seen.dialogs)}, errors ${JSON.stringify(seen.errors)}`);
    await page.close();

    // Opened from disk: the module is in the page's folder, nothing is fetched.
    const fromDisk = await open(context, 'file://' + path.join(webDir, 'index.html'));
    await fromDisk.page.click('#example');
    const disk = await run(fromDisk.page, () => fromDisk.page.click('#generate'));
    same(disk.bytes, example.page, 'opened from disk: example page');
    check(fromDisk.seen.errors.length === 0, 'opened from disk: errors ' + JSON.stringify(fromDisk.seen.errors));
    await fromDisk.page.close();

    // A module that cannot start: the page says so in words, and its buttons
    // stay off.
    const wasm = fs.readFileSync(path.join(webDir, 'zuvaridaviredoz.wasm'));
    const broken = Buffer.from(wasm);
    broken.fill(0, 0, 8);
    const FAILURES = [
      ['the module file is missing', '**/zuvaridaviredoz.js', { status: 404, body: Buffer.from('not found') }, null, /did not load/],
      ['its WebAssembly is broken', '**/zuvaridaviredoz.wasm', { status: 200, body: broken }, null,
        /^The tool could not start: .*\S/],
      ['the browser has no WebAssembly', null, null, () => { delete globalThis.WebAssembly; }, /runs no WebAssembly/],
    ];
    for (const [what, file, answer, init, message] of FAILURES) {
      const broken = await context.newPage();
      const errors = [];
      broken.on('pageerror', (e) => errors.push(String(e)));
      if (answer) {
        await context.route(file, (route) => route.fulfill({
          status: answer.status, contentType: file.endsWith('.js') ? 'text/javascript' : 'application/wasm', body: answer.body,
        }));
      }
      if (init) await broken.addInitScript(init);
      await broken.goto(server.base + 'index.html', { waitUntil: 'load', timeout: 20000 });
      await broken.waitForSelector('#status:not(:empty)', { state: 'attached', timeout: 20000 });
      const said = await broken.textContent('#status');
      check(message.test(said), `${what}: the page says ${JSON.stringify(said)}`);
      check(await broken.isDisabled('#generate') && await broken.isDisabled('#test'), `${what}: the buttons are on`);
      check(errors.length === 0, `${what}: errors ${JSON.stringify(errors)}`);
      await broken.close();
      if (answer) await context.unroute(file);
    }

    for (const r of requested) foreign.add(r.url());
    check(foreign.size === 0, 'requests that left the page: ' + [...foreign].slice(0, 5).join(' '));
  } finally {
    await close();
    await server.close();
    await other.close();
    fs.rmSync(scratch, { recursive: true, force: true });
    fs.rmSync(otherDir, { recursive: true, force: true });
  }
  return { passed, failed };
}

c.runCheck(main);
