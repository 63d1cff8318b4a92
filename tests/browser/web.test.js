'use strict';
// Checks the web page (web/index.html with the module beside it) in headless
// Chromium: the page it offers for download is, byte for byte, the page the
// command line writes for the same inputs (the golden cases' expected pages),
// through the example button, the file choosers and the text areas, served
// over HTTP and opened from disk; a failing run shows the tool's message and
// offers nothing; the preview shows the picture on the character grid; no
// request leaves the page's own origin; every control has a label and the
// whole round works with the keyboard alone.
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
// console text, the exit status shown and the downloaded bytes (null when no
// download is offered).
async function run(page, press) {
  const runs = Number(await page.getAttribute('#status', 'data-runs'));
  await press();
  await page.waitForSelector(`#status[data-runs="${runs + 1}"]`, { state: 'attached', timeout: 20000 });
  const consoleText = await page.textContent('#console');
  const status = Number((/^Exit status (\d+)/.exec(await page.textContent('#status')) || [])[1]);
  const download = page.locator('#download');
  if (await download.isHidden() || await download.getAttribute('href') === null) {
    return { consoleText, status, bytes: null };
  }
  const [d] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), download.click()]);
  return { consoleText, status, bytes: fs.readFileSync(await d.path()) };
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
  const local = (url) => url.startsWith(server.base) || /^(data|blob|about|file):/.test(url);
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (local(url)) return route.continue();
    foreign.add(url);
    return route.abort();
  });
  const requested = new Set();
  context.on('request', (r) => { if (!local(r.url())) requested.add(r); });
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
    const images = await (await page.$('#preview')).contentFrame().then((f) => f.evaluate(() => document.images.length));
    check(images > 0, 'the test page preview shows no images');

    // Golden cases through the file choosers.
    for (const name of CHOOSER_CASES) {
      const tc = golden(name);
      if (tc.generate) await page.setInputFiles('#picture-file', tc.picture);
      await page.setInputFiles('#links-file', tc.links);
      const got = await run(page, () => page.click(tc.generate ? '#generate' : '#test'));
      check(got.consoleText === tc.stdout.toString('latin1'),
        `${name}: console ${JSON.stringify(got.consoleText)}, want ${JSON.stringify(tc.stdout.toString('latin1'))}`);
      check(got.status === tc.status, `${name}: exit status ${got.status}, want ${tc.status}`);
      if (tc.page) same(got.bytes, tc.page, `${name}: downloaded page`);
      else check(got.bytes === null, `${name}: a failed run offers a download`);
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
    check(typed.consoleText === stdout.toString('utf8'), 'typed text: console lines');

    // Addresses alone, without the keyword lines: the tool's own message, and
    // the download of the page before is gone.
    await page.fill('#links', 'https://example.org/a.png\nhttps://example.org/b.png\n');
    const bare = await run(page, () => page.click('#generate'));
    check(bare.consoleText.includes('did not specify either #ignore or #links keywords in links file\n'),
      'addresses without keywords: console ' + JSON.stringify(bare.consoleText));
    check(bare.status === 1, `addresses without keywords: exit status ${bare.status}, want 1`);
    check(bare.bytes === null, 'addresses without keywords: a download is offered');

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

    for (const r of requested) foreign.add(r.url());
    check(foreign.size === 0, 'requests that left the page: ' + [...foreign].slice(0, 5).join(' '));
  } finally {
    await close();
    await server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  return { passed, failed };
}

c.runCheck(main);
