'use strict';
// The web page as a daily tool, in headless Chromium: a file chosen again
// after it changed on disk, work that an example or a file replaced and can
// be had back, text kept over a reload, Copy that gives the download's bytes
// or is not offered, large files kept out of the text areas, a phone's
// preview whose rows never wrap, a run under way shown on the buttons and
// cancelled with Escape, a live run that moves nothing on the page and does
// not refill the console, a host without a clipboard, files named in the
// console as the user sees them, the report of which test-page images load,
// help with the links file from the tool's own reading, the page in a new
// tab, the preview beside the inputs on a wide screen, and a worker that
// loads the module by its address over http.
//
//   node web-daily.test.js WEB_FOLDER NODE_TOOL
// WEB_FOLDER holds index.html and its module; NODE_TOOL is the tool built for
// node, which makes the expected pages and console lines.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const c = require('./common');

const root = path.resolve(__dirname, '..', '..');
const examples = path.join(root, 'examples');
const HOST = 'zuva-web.test';
const WAIT = 60000;

// What the node tool prints and writes for `args` on `files` (name: bytes).
function tool(nodeTool, scratch, args, files) {
  const dir = fs.mkdtempSync(path.join(scratch, 'run-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const stdout = execFileSync(process.execPath, [nodeTool, ...args], { cwd: dir, input: '', timeout: WAIT });
  const page = args[0] === '-g' ? args[2] : args[1];
  return { stdout: stdout.toString('latin1'), page: fs.readFileSync(path.join(dir, page)) };
}

// Waits, at most `timeout` ms, until `test` (polled every 100 ms) gives a
// true value, and returns it; throws with `what` when it never does.
async function until(what, test, timeout = WAIT) {
  const end = Date.now() + timeout;
  for (;;) {
    let value = null;
    try { value = await test(); } catch (e) { /* a frame being replaced */ }
    if (value) return value;
    if (Date.now() > end) throw new Error('never: ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Presses the button `id` once the page is idle and waits for the run it starts.
async function press(page, id) {
  const runs = await c.settledRuns(page, 0, WAIT);
  await page.click('#' + id);
  await c.settledRuns(page, runs + 1, WAIT);
}

async function download(page) {
  const [d] = await Promise.all([page.waitForEvent('download', { timeout: WAIT }), page.click('#download')]);
  return { bytes: fs.readFileSync(await d.path()), name: d.suggestedFilename() };
}

// Chooses `file` through the page's file chooser dialog, as a user does.
async function choose(page, id, file) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: WAIT }), page.click('#' + id)]);
  await chooser.setFiles(file);
}

const previewFrame = async (page) => (await page.$('#preview')).contentFrame();

// The checks, each on a fresh tab of its own browser profile (nothing kept
// from another): [name, function (t) returning a list of faults].
const CHECKS = [
  ['a file chosen again after it changed on disk is read again', async ({ page, scratch, nodeTool }) => {
    const faults = [];
    const file = path.join(scratch, 'links.txt');
    const versions = ['#ignore\n~\n#links\nhttps://a.test/one.png\n', '#ignore\n~\n#links\nhttps://a.test/two.png\n'];
    await page.click('#example');
    for (const text of versions) {
      fs.writeFileSync(file, text);
      await choose(page, 'links-file', file);
      await until('the text area shows the file as it is on disk', async () => await page.inputValue('#links') === text, 10000)
        .catch((e) => faults.push(e.message + `: ${JSON.stringify(text)}`));
      await press(page, 'generate');
      const want = tool(nodeTool, scratch, ['-g', 'picture.txt', 'page.html', 'links.txt'],
        { 'picture.txt': fs.readFileSync(path.join(examples, 'picture.txt')), 'links.txt': text });
      if (!(await download(page)).bytes.equals(want.page)) faults.push(`the page is not made from ${JSON.stringify(text)}`);
      if (await page.inputValue('#links-file') !== '') faults.push('the chooser still holds the file, so choosing it again is no change');
    }
    return faults;
  }],

  ['the example and a chosen file can be undone; the chooser shows no file it does not use', async ({ page, scratch, nodeTool }) => {
    const faults = [];
    const typed = '  /\\_/\\\n ( o.o )\n  > ^ <\n';
    const file = path.join(scratch, 'cat.txt');
    fs.writeFileSync(file, 'chosen\n');
    for (const [what, replace] of [
      ['the example', () => page.click('#example')],
      ['a chosen file', () => page.setInputFiles('#picture-file', file)],
    ]) {
      await page.fill('#picture', typed);
      await replace();
      await c.settledRuns(page, 0, WAIT);
      if (await page.inputValue('#picture') === typed) faults.push(`${what} did not replace the text`);
      if (await page.inputValue('#picture-file') !== '') faults.push(`${what}: the chooser shows a file`);
      await page.click('#picture-undo');
      if (await page.inputValue('#picture') !== typed) faults.push(`${what}: Undo gave back ${JSON.stringify(await page.inputValue('#picture'))}`);
      if (await page.textContent('#picture-source') !== '') faults.push(`${what}: after Undo the note says a file is used`);
    }
    await press(page, 'generate');
    const want = tool(nodeTool, scratch, ['-g', 'picture.txt', 'page.html', 'links.txt'],
      { 'picture.txt': typed, 'links.txt': fs.readFileSync(path.join(examples, 'links.txt')) });
    if (!(await download(page)).bytes.equals(want.page)) faults.push('after Undo the page is not made from the typed art');
    return faults;
  }],

  ['the text areas and the switch survive a reload', async ({ page }) => {
    const faults = [];
    const art = 'kept ~ art\n';
    const links = '#ignore\n~\n#links\nhttps://a.test/kept.png\n';
    await page.fill('#picture', art);
    await page.fill('#links', links);
    await page.check('#load-images');
    await until('the texts are kept', () => page.evaluate(([a, l]) =>
      localStorage.getItem('zuvaridaviredoz.picture') === a && localStorage.getItem('zuvaridaviredoz.links') === l, [art, links]), 10000);
    await page.reload();
    await page.waitForSelector('#generate:not([disabled])', { timeout: WAIT });
    const got = { picture: await page.inputValue('#picture'), links: await page.inputValue('#links'), images: await page.isChecked('#load-images') };
    if (got.picture !== art || got.links !== links || !got.images) faults.push('after a reload: ' + JSON.stringify(got));
    // The example replaces the typed art in the tab, not in what is kept.
    await page.click('#example');
    await c.settledRuns(page, 0, WAIT);
    await page.reload();
    await page.waitForSelector('#generate:not([disabled])', { timeout: WAIT });
    if (await page.inputValue('#picture') !== art) faults.push('after the example and a reload the typed art is gone');
    return faults;
  }],

  ['Copy gives the download\'s bytes, or is not offered and says why', async ({ page, context, server }) => {
    const faults = [];
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.base.slice(0, -1) });
    // The Latin-1 example is no UTF-8 text; typed art is.
    for (const [what, fill, copies] of [
      ['the Latin-1 example', () => page.click('#example'), false],
      ['typed Unicode art', () => page.fill('#picture', '╔═╗ é ~\n╚═╝ ✓ ~\n'), true],
    ]) {
      await fill();
      await press(page, 'generate');
      const { bytes } = await download(page);
      const offered = await page.isVisible('#copy');
      if (offered !== copies) faults.push(`${what}: Copy is ${offered ? '' : 'not '}offered`);
      if (!copies && !/not UTF-8/.test(await page.textContent('#copy-note'))) faults.push(`${what}: no word on why Copy is not offered`);
      if (copies && offered) {
        await page.click('#copy');
        await page.waitForSelector('#status:has-text("Copied")', { timeout: WAIT });
        const copied = Buffer.from(await page.evaluate(() => navigator.clipboard.readText()), 'utf8');
        if (!copied.equals(bytes)) faults.push(`${what}: copied ${copied.length} bytes, the download has ${bytes.length}`);
      }
    }
    return faults;
  }],

  ['a file above 256 KiB stays out of its text area', async ({ page, scratch, nodeTool }) => {
    const file = path.join(scratch, 'wide.txt');
    const example = fs.readFileSync(path.join(examples, 'picture.txt'));
    const bytes = Buffer.alloc(300 << 10);
    for (let i = 0; i < bytes.length; i += example.length) example.copy(bytes, i);
    fs.writeFileSync(file, bytes);
    await page.setInputFiles('#picture-file', file);
    await c.settledRuns(page, 0, WAIT);
    const faults = [];
    if (await page.inputValue('#picture') !== '') faults.push('the text area shows the file');
    if (!/too large to show/.test(await page.textContent('#picture-source'))) faults.push('the note does not say the file is not shown');
    await press(page, 'generate');
    const want = tool(nodeTool, scratch, ['-g', 'wide.txt', 'wide.html', 'links.txt'],
      { 'wide.txt': bytes, 'links.txt': fs.readFileSync(path.join(examples, 'links.txt')) });
    const got = await download(page);
    if (!got.bytes.equals(want.page)) faults.push(`the page differs from the tool's (${got.bytes.length} bytes, want ${want.page.length})`);
    return faults;
  }],

  ['on a phone the preview never wraps a row, at 1:1 and fitted to its width', async ({ page }) => {
    const faults = [];
    await page.setViewportSize({ width: 390, height: 844 });
    await page.click('#example');
    await press(page, 'generate');
    const rows = c.pictureRows(fs.readFileSync(path.join(examples, 'picture.txt')));
    for (const view of ['actual', 'fit']) {
      await page.click('#' + view);
      const grid = await until(`the preview in the ${view} view`, async () => {
        const frame = await previewFrame(page);
        const wanted = await frame.evaluate((fit) => /font-size/.test(document.querySelector('style').textContent) === fit, view === 'fit');
        return wanted && c.measureGrid(frame);
      });
      const wrapped = grid.rows.map((cells, r) => [r, new Set(cells.map((x) => Math.round(x.top))).size])
        .filter(([, tops]) => tops > 1).map(([r, tops]) => `row ${r} on ${tops} lines`);
      if (grid.rows.length !== rows.length || wrapped.length) {
        faults.push(`${view}: ${grid.rows.length} rows, want ${rows.length}; ${wrapped.slice(0, 3).join(', ')}`);
      }
      const frame = await previewFrame(page);
      const fits = await frame.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth);
      if (view === 'fit' && !fits) faults.push('fitted to width, the picture is wider than the preview');
    }
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    if (wide > 390) faults.push(`the page is ${wide} px wide on a 390 px screen`);
    return faults;
  }],

  ['a run under way shows on the buttons, a click says why it starts nothing, Escape cancels', async ({ page, scratch }) => {
    const faults = [];
    const file = path.join(scratch, 'long.txt');
    const example = fs.readFileSync(path.join(examples, 'picture.txt'));
    const bytes = Buffer.alloc(20e6);
    for (let i = 0; i < bytes.length; i += example.length) example.copy(bytes, i);
    fs.writeFileSync(file, bytes);
    await page.setInputFiles('#picture-file', file);
    await c.settledRuns(page, 0, WAIT);
    const runs = await c.settledRuns(page, 0, WAIT);
    await page.click('#generate');
    await page.waitForSelector('#working:not([hidden])', { state: 'attached', timeout: WAIT });
    await page.click('#test', { force: true });
    const during = await page.evaluate(() => ({
      note: document.getElementById('working-note').textContent,
      opacity: Number(getComputedStyle(document.getElementById('generate')).opacity),
      cursor: getComputedStyle(document.getElementById('test')).cursor,
      outputBusy: document.getElementById('output').getAttribute('aria-busy'),
      bodyBusy: document.body.getAttribute('aria-busy'),
      running: !document.getElementById('working').hidden,
    }));
    if (!during.running) faults.push('the run ended before it could be checked: make its picture larger');
    if (!/under way/.test(during.note) || during.opacity >= 1 || during.cursor !== 'progress') {
      faults.push('during a run: ' + JSON.stringify(during));
    }
    if (during.outputBusy !== 'true' || during.bodyBusy !== null) faults.push('aria-busy during a run: ' + JSON.stringify(during));
    await page.keyboard.press('Escape');
    await c.settledRuns(page, runs + 1, WAIT);
    const after = await page.evaluate(() => ({
      status: document.getElementById('status').textContent,
      note: document.getElementById('working-note').textContent,
      outputBusy: document.getElementById('output').getAttribute('aria-busy'),
      opacity: Number(getComputedStyle(document.getElementById('generate')).opacity),
    }));
    if (!/^Cancelled/.test(after.status) || after.note || after.outputBusy !== null || after.opacity !== 1) {
      faults.push('after Escape: ' + JSON.stringify(after));
    }
    return faults;
  }],

  ['a live run moves nothing on the page and leaves an unchanged console alone', async ({ page }) => {
    await page.fill('#picture', '~~##~~\n~#~~#~\n');
    await press(page, 'generate');
    await page.evaluate(() => {
      window.moved = [];
      new PerformanceObserver((list) => { for (const e of list.getEntries()) window.moved.push(e.value); })
        .observe({ type: 'layout-shift' });
      window.consoleChanges = 0;
      new MutationObserver((records) => { window.consoleChanges += records.length; })
        .observe(document.getElementById('console'), { childList: true, subtree: true, characterData: true });
    });
    const runs = await c.settledRuns(page, 0, WAIT);
    await page.fill('#picture', '~~##~~\n~#  #~\n');
    await c.settledRuns(page, runs + 1, WAIT);
    // Shifts are reported after the frame that shows them.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 100)))));
    const seen = await page.evaluate(() => ({ moved: window.moved, consoleChanges: window.consoleChanges }));
    return seen.moved.length || seen.consoleChanges ? ['a live run: ' + JSON.stringify(seen)] : [];
  }],

  ['on a plain-http host Copy is not offered, and the page works', async ({ plain, nodeTool, scratch }) => {
    const faults = [];
    const page = plain;
    if (await page.evaluate(() => window.isSecureContext)) faults.push(`${HOST} is a secure context: the check proves nothing`);
    await page.click('#example');
    await press(page, 'generate');
    if (await page.isVisible('#copy')) faults.push('Copy is offered where the clipboard cannot be written');
    await page.fill('#picture', 'plain ~ http\n');
    await press(page, 'generate');
    const want = tool(nodeTool, scratch, ['-g', 'picture.txt', 'page.html', 'links.txt'],
      { 'picture.txt': 'plain ~ http\n', 'links.txt': fs.readFileSync(path.join(examples, 'links.txt')) });
    if (!(await download(page)).bytes.equals(want.page)) faults.push('the page differs from the tool\'s');
    if (await page.isVisible('#copy')) faults.push('Copy is offered for a UTF-8 page where the clipboard cannot be written');
    return faults;
  }],

  ['the console names the files the user sees, and shows the pause as a pause', async ({ page, scratch, nodeTool }) => {
    const faults = [];
    const pictureFile = path.join(scratch, 'big5.txt');
    const linksFile = path.join(scratch, 'my links.txt');
    fs.copyFileSync(path.join(examples, 'picture.txt'), pictureFile);
    fs.copyFileSync(path.join(examples, 'links.txt'), linksFile);
    await page.setInputFiles('#picture-file', pictureFile);
    await page.setInputFiles('#links-file', linksFile);
    const files = { 'big5.txt': fs.readFileSync(pictureFile), 'my links.txt': fs.readFileSync(linksFile) };
    for (const [button, args, name] of [
      ['generate', ['-g', 'big5.txt', 'big5.html', 'my links.txt'], 'big5.html'],
      ['test', ['-t', 'test-page.html', 'my links.txt'], 'test-page.html'],
    ]) {
      await press(page, button);
      const want = tool(nodeTool, scratch, args, files);
      const got = await page.textContent('#console');
      if (got !== want.stdout) faults.push(`${button}: console ${JSON.stringify(got)}, want ${JSON.stringify(want.stdout)}`);
      const d = await download(page);
      if (d.name !== name || !d.bytes.equals(want.page)) faults.push(`${button}: downloaded ${d.name}, want ${name} with the tool's bytes`);
      const lines = want.stdout.split('\n');
      const pause = await page.$$eval('#console .prompt', (els) => els.map((el) => el.textContent));
      if (pause.length !== 1 || pause[0] !== lines[lines.length - 2] + '\n') faults.push(`${button}: the pause shown is ${JSON.stringify(pause)}`);
    }
    return faults;
  }],

  ['the test page reports which images load, and names the failed ones with their lines', async ({ page, images }) => {
    const faults = [];
    const text = ['#ignore', '~', '#links', images.base + 'good-1.png', images.base + 'missing.png', '',
      images.base + 'good-2.png', images.refused + 'refused.png', ''].join('\n');
    await page.fill('#links', text);
    await press(page, 'test');
    await page.check('#load-images');
    await page.waitForSelector('#images-report[data-settled]', { state: 'attached', timeout: WAIT });
    const count = await page.textContent('#images-count');
    const failed = await page.$$eval('#images-failed li', (els) => els.map((el) => [el.textContent, el.querySelector('a').href]));
    const want = [[`line 5: ${images.base}missing.png`, `${images.base}missing.png`],
      [`line 8: ${images.refused}refused.png`, `${images.refused}refused.png`]];
    if (count !== '2 of 4 addresses loaded, 2 failed.') faults.push('count: ' + JSON.stringify(count));
    if (JSON.stringify(failed) !== JSON.stringify(want)) faults.push('failed: ' + JSON.stringify(failed));
    const [d] = await Promise.all([page.waitForEvent('download', { timeout: WAIT }), page.click('#images-list')]);
    const listed = fs.readFileSync(await d.path(), 'utf8');
    const wantList = `2 of 4 addresses loaded, 2 failed\nline 5\t${images.base}missing.png\nline 8\t${images.refused}refused.png\n`;
    if (listed !== wantList) faults.push('as text: ' + JSON.stringify(listed));
    await page.uncheck('#load-images');
    await page.waitForSelector('#images-report', { state: 'hidden', timeout: WAIT })
      .catch(() => faults.push('the report stays with the switch off'));
    return faults;
  }],

  ['help with the links file comes from the tool\'s reading', async ({ page }) => {
    const faults = [];
    for (const [text, want] of [
      ['#ignore\n~\n#links\nhttps://a.test/1.png\n\nhttps://a.test/2.png\nhttps://a.test/3.png\n',
        /^The tool reads 3 addresses and 1 ignored character in this links file\.$/],
      ['#ignore\n~\n \n░\n#links\nhttps://a.test/1.png\n', /^The tool reads 1 address and 3 ignored characters in this links file\.$/],
      ['https://a.test/1.png\nhttps://a.test/2.png\n', /did not specify either #ignore or #links keywords in links file/],
    ]) {
      await page.fill('#links', text);
      await page.waitForSelector('#links-help[data-checked]', { state: 'attached', timeout: WAIT });
      const said = await page.textContent('#links-help');
      if (!want.test(said)) faults.push(`for ${JSON.stringify(text)}: ${JSON.stringify(said)}`);
    }
    return faults;
  }],

  ['the page opens in a new tab', async ({ page, context }) => {
    await page.click('#example');
    await press(page, 'generate');
    const [tab] = await Promise.all([context.waitForEvent('page', { timeout: WAIT }), page.click('#open')]);
    await tab.waitForLoadState('load', { timeout: WAIT });
    const got = await tab.evaluate(() => ({ url: location.protocol, links: document.links.length, text: document.body.textContent }));
    const want = await (await previewFrame(page)).evaluate(() => ({ links: document.links.length, text: document.body.textContent }));
    await tab.close();
    return got.url === 'blob:' && got.links === want.links && got.text === want.text && want.links > 0
      ? [] : [`the new tab shows ${JSON.stringify(got).slice(0, 200)}`];
  }],

  ['served over http, the worker loads the module by its address and streams its WebAssembly', async ({ page, server }) => {
    const workers = page.workers();
    const urls = workers.map((w) => w.url());
    const fetched = workers.length ? await workers[0].evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)) : [];
    const pageFetched = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
    const faults = [];
    if (!urls.length || !urls.every((u) => u === server.base + 'zuvaridaviredoz.js')) faults.push('workers: ' + JSON.stringify(urls));
    if (!fetched.includes(server.base + 'zuvaridaviredoz.wasm')) faults.push('the worker fetched ' + JSON.stringify(fetched));
    if (pageFetched.some((u) => /zuvaridaviredoz-file/.test(u))) faults.push('the page fetched the module for disk: ' + JSON.stringify(pageFetched));
    return faults;
  }],

  ['on a wide screen the preview stands beside the inputs', async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 900 });
    const box = await page.evaluate(() => {
      const r = document.getElementById('preview').getBoundingClientRect();
      const p = document.getElementById('picture').getBoundingClientRect();
      return { top: r.top, left: r.left, bottom: r.bottom, pictureRight: p.right };
    });
    return box.top < 450 && box.left >= box.pictureRight && box.bottom <= 900 ? [] : ['the preview is at ' + JSON.stringify(box)];
  }],
];

async function main() {
  const [webDir, nodeTool] = process.argv.slice(2).map((p) => p && path.resolve(p));
  if (!webDir || !nodeTool || !fs.existsSync(path.join(webDir, 'index.html')) || !fs.existsSync(nodeTool)) {
    console.log('FAIL: usage: web-daily.test.js WEB_FOLDER NODE_TOOL');
    process.exit(1);
  }
  const only = process.env.ONLY;
  const { chromium } = c.loadPlaywright();
  // A name of this computer that is no secure context: plain http on another host.
  const browser = await chromium.launch({
    executablePath: c.chromiumPath(), timeout: WAIT,
    args: ['--no-sandbox', '--disable-gpu', `--host-resolver-rules=MAP ${HOST} 127.0.0.1`],
  });
  const server = await c.serve(webDir);
  const imageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-web-images-'));
  fs.writeFileSync(path.join(imageDir, 'good-1.png'), c.makePng(3, 3, [0, 0, 200]));
  fs.writeFileSync(path.join(imageDir, 'good-2.png'), c.makePng(5, 2, [200, 0, 0]));
  const imageServer = await c.serve(imageDir);
  // A port nothing listens on any more: its images are refused.
  const closed = await c.serve(imageDir);
  await closed.close();
  const images = { base: imageServer.base, refused: closed.base };
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-web-daily-'));
  let passed = 0;
  let failed = 0;
  try {
    for (const [name, check] of CHECKS) {
      if (only && !name.includes(only)) continue;
      const context = await browser.newContext({ acceptDownloads: true });
      const errors = [];
      const open = async (url) => {
        const page = await context.newPage();
        page.on('pageerror', (e) => errors.push(String(e)));
        await page.goto(url, { timeout: WAIT });
        await page.waitForSelector('#generate:not([disabled])', { timeout: WAIT });
        return page;
      };
      let faults;
      try {
        const page = await open(server.base + 'index.html');
        const plain = name.includes('plain-http') ? await open(server.base.replace('127.0.0.1', HOST) + 'index.html') : null;
        faults = await check({ page, plain, context, server, scratch, nodeTool, images });
      } catch (e) {
        faults = [String(e && e.message || e)];
      }
      if (errors.length) faults.push('errors on the page: ' + errors.join('; '));
      await context.close();
      if (faults.length) {
        failed++;
        console.log(`FAIL ${name}:\n  ` + faults.join('\n  '));
      } else {
        passed++;
        console.log(`ok ${name}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
    await imageServer.close();
    fs.rmSync(scratch, { recursive: true, force: true });
    fs.rmSync(imageDir, { recursive: true, force: true });
  }
  return { passed, failed };
}

c.runCheck(main, 280);
