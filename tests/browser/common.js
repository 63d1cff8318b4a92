'use strict';
// Shared helpers for the browser checks: run the tool, serve a folder on
// 127.0.0.1, start headless Chromium, and redo the linker's draw so the
// expected addresses never come from the page under test.
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const SKIP = 77;

function skipOrFail(reason) {
  // On a fresh clone the suite must still pass without the browser; under CI
  // a missing piece means the setup is broken, so it must fail loudly.
  if (process.env.CI === 'true') {
    console.log('FAIL: ' + reason + ' (CI=true, so this is an error)');
    process.exit(1);
  }
  console.log('SKIP: ' + reason);
  process.exit(SKIP);
}

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (e) {
    skipOrFail('playwright-core is not installed; run "npm ci" in tests/browser');
  }
}

function chromiumPath() {
  const p = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(p)) skipOrFail('Chromium not found at ' + p);
  return p;
}

async function launch() {
  const { chromium } = loadPlaywright();
  const exe = chromiumPath();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: exe,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic'],
    timeout: 60000,
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

function runTool(bin, args, cwd) {
  // The tool waits for a key at the end; an empty stdin lets it return at once.
  return execFileSync(bin, args, { cwd, input: '', timeout: 20000 }).toString();
}

// Same rules the tool uses for links files: \n or \r\n, Ctrl-Z ends, BOM skipped,
// keyword lines in any case, empty lines skipped, entries kept as written.
function parseLinks(buf) {
  let s = buf.toString('latin1');
  if (s.startsWith('\xEF\xBB\xBF')) s = s.slice(3);
  const z = s.indexOf('\x1A');
  if (z >= 0) s = s.slice(0, z);
  const ignore = new Set();
  const links = [];
  let section = null;
  for (let line of s.split('\n')) {
    if (line.endsWith('\r')) line = line.slice(0, -1);
    if (line === '') continue;
    const low = line.toLowerCase();
    if (low === '#ignore') { section = 'i'; continue; }
    if (low === '#links') { section = 'l'; continue; }
    if (section === 'i') { if (line.length === 1) ignore.add(line.charCodeAt(0)); }
    else if (section === 'l') links.push(line);
  }
  return { ignore, links };
}

function pictureRows(buf) {
  let s = buf.toString('latin1');
  if (s.startsWith('\xEF\xBB\xBF')) s = s.slice(3);
  const z = s.indexOf('\x1A');
  if (z >= 0) s = s.slice(0, z);
  const rows = s.split('\n').map((l) => (l.endsWith('\r') ? l.slice(0, -1) : l));
  if (rows.length && rows[rows.length - 1] === '') rows.pop();
  return rows.filter((r) => r !== '');
}

function makePicker(n) {
  let state = 1;
  return () => {
    state = (Math.imul(state, 214013) + 2531011) >>> 0;
    const r = (state >>> 16) & 0x7fff;
    return Math.floor((r * 3.0518509447574615e-05) * n);
  };
}

// A w x h RGB PNG of one colour, built by hand so no image files are needed.
function makePng(w, h, rgb) {
  const crcTable = [];
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  const crc = (b) => {
    let c = 0xffffffff;
    for (const x of b) c = crcTable[(c ^ x) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(td));
    return Buffer.concat([len, td, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  const raw = [];
  for (let y = 0; y < h; y++) { raw.push(0); for (let x = 0; x < w; x++) raw.push(...rgb); }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(Buffer.from(raw))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Serves one folder on 127.0.0.1 with a port the system picks; unknown paths are 404.
function serve(dir) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      // A path that is no percent-encoded UTF-8 names no file here.
      let name = null;
      try { name = decodeURIComponent(req.url.split('?')[0]).replace(/^\/+/, ''); } catch (e) { /* 404 */ }
      const file = name === null ? null : path.join(dir, name);
      if (name === null || name.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404); res.end('not found'); return;
      }
      const type = file.endsWith('.png') ? 'image/png' : file.endsWith('.js') ? 'text/javascript'
        : file.endsWith('.wasm') ? 'application/wasm' : 'text/html';
      res.writeHead(200, { 'Content-Type': type });
      res.end(fs.readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => {
      const base = 'http://127.0.0.1:' + server.address().port + '/';
      resolve({ base, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// Whether a browser reads `address` (a string of bytes as latin1 characters)
// as a javascript: or vbscript: address: leading bytes up to 0x20 dropped,
// tabs and line breaks removed, letter case ignored.
function runsScript(address) {
  const seen = address.replace(/^[\x00-\x20]+/, '').replace(/[\t\n\r]/g, '').toLowerCase();
  return seen.startsWith('javascript:') || seen.startsWith('vbscript:');
}

// The href or src the tool must write for `address` (bytes as latin1
// characters), as the page's DOM reads it back: empty for a script address,
// every well-formed UTF-8 sequence percent-encoded, other bytes as they are.
function expectedHref(address) {
  if (runsScript(address)) return '';
  const bytes = Buffer.from(address, 'latin1');
  let out = '';
  for (let i = 0; i < bytes.length;) {
    let n = 0;
    const b = bytes[i];
    if (b >= 0xc2 && b <= 0xf4) {
      n = b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
      const piece = bytes.subarray(i, i + n);
      // TextDecoder with fatal set rejects overlong forms, surrogates and
      // code points above U+10FFFF.
      try {
        if (piece.length !== n) throw new Error('cut short');
        new TextDecoder('utf-8', { fatal: true }).decode(piece);
      } catch (e) { n = 0; }
    }
    if (n === 0) { out += String.fromCharCode(b); i++; continue; }
    for (const x of bytes.subarray(i, i + n)) out += '%' + x.toString(16).toUpperCase().padStart(2, '0');
    i += n;
  }
  return out;
}

// Addresses that are awkward in HTML: an apostrophe, "&" in a query, text
// that looks like entities, a blank, markup and quotes, and three attempts
// at script. Each must reach the browser exactly as written.
const AWKWARD_ADDRESSES = [
  "Saint_Peter's_Basilica.png",
  'pic.png?id=7&size=large',
  'a&amp;b&lt;c&copy;d.png',
  'my picture.png',
  '<b>"quoted"<i>.png',
  'x onerror=alert(1)',
  "x' onmouseover='alert(1)",
  '<img src=y onerror=alert(1)>',
];

// The elements of a page and the attributes the tool writes on each;
// anything else on a page made from plain pictures came from an input.
const PAGE_ATTRIBUTES = {
  HTML: [], HEAD: [], STYLE: ['type'], BODY: [], FONT: ['face'], A: ['href'], BR: [],
  IMG: ['src', 'border', 'alt'], HR: [],
};

// Opens `url` in a new tab of `context`. Every dialog (alert, confirm,
// prompt) that script on it opens is dismissed and counted, as is every
// uncaught error. Returns the page and its counts.
async function openWatched(context, url) {
  const page = await context.newPage();
  const seen = { dialogs: [], errors: [] };
  page.on('dialog', (d) => { seen.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  await page.goto(url, { waitUntil: 'load', timeout: 20000 });
  return { page, seen };
}

// What on `page` is not markup the tool writes: other elements, other
// attributes.
async function strayMarkup(page) {
  return page.evaluate((allowed) => {
    const found = [];
    for (const el of document.querySelectorAll('*')) {
      const ok = allowed[el.tagName];
      if (!ok) { found.push('element ' + el.tagName); continue; }
      for (const a of el.attributes) if (!ok.includes(a.name)) found.push(`${el.tagName} attribute ${a.name}`);
    }
    return found;
  }, PAGE_ATTRIBUTES);
}

// Moves the mouse over the middle of every link of `page`, in a viewport as
// large as the page so that each is on screen, then waits a moment for any
// handler that hovering might have started.
async function hoverEveryLink(page) {
  const size = await page.evaluate(() => ({
    width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight,
  }));
  await page.setViewportSize({ width: Math.max(size.width, 200), height: Math.max(size.height, 200) });
  const points = await page.evaluate(() => [...document.querySelectorAll('a')].map((a) => {
    const r = a.getClientRects()[0];
    return r ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
  }));
  for (const p of points) if (p) await page.mouse.move(p.x, p.y);
  await page.waitForTimeout(100);
  return points.filter((p) => p).length;
}

// Every character that a page made by the generate command shows, row by row
// (a <br> starts a row): the character, its box and the address of its link.
// Also the colour of a link and of plain text. `target` is a page or a frame.
async function measureGrid(target) {
  return target.evaluate(() => {
    const out = { rows: [[]], linkColor: null, textColor: null };
    const walk = (node) => {
      for (const child of node.childNodes) {
        if (child.nodeType === Node.ELEMENT_NODE && child.tagName === 'BR') { out.rows.push([]); continue; }
        if (child.nodeType === Node.TEXT_NODE) {
          // The picture lives inside <font>; the blank between </body> and
          // </html> of the footer lands directly in <body> and is no picture.
          if (child.parentElement === document.body) continue;
          const text = child.data;
          for (let i = 0; i < text.length; i++) {
            // Tabs of the header and line ends after <br> are layout whitespace
            // that collapses away; picture blanks arrive as &nbsp; and stay.
            if (text[i] === '\n' || text[i] === '\r' || text[i] === '\t') continue;
            const range = document.createRange();
            range.setStart(child, i); range.setEnd(child, i + 1);
            const rects = range.getClientRects();
            const r = rects.length ? rects[0] : null;
            const a = child.parentElement.closest('a');
            out.rows[out.rows.length - 1].push({
              ch: text[i], left: r ? r.left : null, top: r ? r.top : null,
              width: r ? r.width : 0, height: r ? r.height : 0,
              href: a ? a.getAttribute('href') : null,
            });
            if (a && !out.linkColor) out.linkColor = getComputedStyle(a).color;
            if (!a && !out.textColor) out.textColor = getComputedStyle(child.parentElement).color;
          }
          continue;
        }
        if (child.nodeType === Node.ELEMENT_NODE) walk(child);
      }
    };
    walk(document.body);
    if (out.rows.length && out.rows[out.rows.length - 1].length === 0) out.rows.pop();
    return out;
  });
}

// The start of every check: the tool named on the command line (resolved
// here, as it runs inside a scratch folder), the browser, and a scratch
// folder served on 127.0.0.1.
async function setUp(prefix) {
  const bin = process.argv[2] && path.resolve(process.argv[2]);
  if (!bin || !fs.existsSync(bin)) { console.log('FAIL: no tool binary given'); process.exit(1); }
  const { context, close } = await launch();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const server = await serve(dir);
  return { bin, context, close, dir, server };
}

// The end of every check: the browser, the server and the scratch folder go
// whatever happened.
async function teardown({ close, server, dir }) {
  await close();
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

// Waits until the web page is idle (no run under way, no file being read, no
// run about to start by itself after a change of the inputs) and has shown at
// least `runs` runs; returns how many it has shown. Polled now and then, not
// at every frame, so that the page's main thread stays its own.
async function settledRuns(page, runs = 0, timeout = 60000) {
  const handle = await page.waitForFunction((n) => {
    const shown = Number(document.getElementById('status').dataset.runs);
    return !document.body.hasAttribute('data-busy') && shown >= n ? { shown } : false;
  }, runs, { polling: 100, timeout });
  return (await handle.jsonValue()).shown;
}

// Runs a check's async main; prints the counts it returns and exits with the
// outcome, or fails on anything thrown. With `seconds`, a check that has not
// ended by then fails: nothing may wait without end, and a browser that hangs
// fails the check.
function runCheck(main, seconds) {
  if (seconds) {
    setTimeout(() => { console.log(`FAIL: no result within ${seconds} s`); process.exit(1); }, seconds * 1000).unref();
  }
  main().then(({ passed, failed }) => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
  }, (e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
}

// Prints what a check found on one page, `label`: "ok" and `okLine`, or
// FAIL and the first of its errors. True when there were none.
function reportErrors(which, label, errors, okLine) {
  if (errors.length) {
    console.log(`FAIL ${which} ${label}:\n  ` + errors.slice(0, 12).join('\n  ') +
      (errors.length > 12 ? `\n  ... ${errors.length - 12} more` : ''));
    return false;
  }
  console.log(`ok ${which} ${okLine}`);
  return true;
}

// The browser a check was asked for (`which`: "firefox", or Chromium).
function openBrowser(which) {
  return which === 'firefox' ? openFirefox() : openChromium();
}

// A headless browser with one page, for checks that run in Chromium and in
// Firefox ESR alike: { page, close }.
async function openChromium() {
  const { chromium } = loadPlaywright();
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
    timeout: 60000,
  });
  const page = await browser.newPage();
  return { page, close: () => browser.close() };
}

async function openFirefox() {
  let puppeteer;
  try {
    puppeteer = require('./firefox/node_modules/puppeteer-core');
  } catch (e) {
    skipOrFail('puppeteer-core is not installed; run "npm ci" in tests/browser/firefox');
  }
  const exe = process.env.FIREFOX || '/usr/bin/firefox-esr';
  if (!fs.existsSync(exe)) skipOrFail('Firefox ESR not found at ' + exe);
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: exe, headless: true, timeout: 60000 });
  const page = await browser.newPage();
  return { page, close: () => browser.close() };
}

module.exports = {
  openChromium, openFirefox, openBrowser, reportErrors,
  SKIP, skipOrFail, launch, runTool, parseLinks, pictureRows, makePicker, makePng, serve,
  setUp, teardown, runCheck, AWKWARD_ADDRESSES, runsScript, expectedHref, openWatched, strayMarkup, hoverEveryLink,
  measureGrid, loadPlaywright, chromiumPath, settledRuns,
};
