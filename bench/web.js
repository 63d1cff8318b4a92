'use strict';
// The web page's size and speed in headless Chromium:
//   node bench/web.js [WEB_FOLDER]      (default build-wasm/web; build it
//                                        with cmake --workflow --preset wasm)
// Prints the bytes of the site as a browser loads it (as served, and gzipped): over http(s)
// the page, its script, the module's script and its WebAssembly; opened from disk the page,
// its script and the module with its WebAssembly built in. Then the time from the start of
// loading the page until it is usable (its buttons on, the example links read by the tool),
// served and from disk, median and slowest of RUNS loads each. Then
// the time from a click on "generate" until the page is ready to download,
// for the example picture and for a 1 MiB picture (the example repeated),
// over RUNS runs each (default 15), 300 ms apart: median and slowest. Last, one run on a
// 5.4 MB picture (a 244 MB page): the longest the page's main thread went
// without running a 20 ms timer while the file was chosen and while the page
// was made, and the browser's peak memory above what it held before (the
// resident memory of every process the browser runs, summed). Needs Chromium
// and the npm packages of tests/browser (npm ci there).
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const c = require('../tests/browser/common');

const root = path.resolve(__dirname, '..');
const webDir = path.resolve(process.argv[2] || path.join(root, 'build-wasm', 'web'));
const runs = Number(process.env.RUNS || 15);

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// Milliseconds from the click on `button` until the run is shown, measured
// inside the page.
async function clickToResult(page, button) {
  return page.evaluate((id) => new Promise((resolve) => {
    const status = document.getElementById('status');
    const runs = status.dataset.runs;
    const observer = new MutationObserver(() => {
      if (status.dataset.runs === runs) return;
      observer.disconnect();
      resolve(performance.now() - start);
    });
    observer.observe(status, { attributes: true });
    const start = performance.now();
    document.getElementById(id).click();
  }), button);
}

// Resident bytes of every process below this one: the browser's.
function browserMemory() {
  const parent = new Map();
  for (const pid of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (e) { /* gone meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = pid; p && p !== '0' && p !== '1'; p = parent.get(p)) if (p === String(process.pid)) return true;
    return false;
  };
  let total = 0;
  for (const pid of parent.keys()) {
    if (pid === String(process.pid) || !mine(pid)) continue;
    try { total += Number(fs.readFileSync(`/proc/${pid}/statm`, 'utf8').split(' ')[1]) * 4096; } catch (e) { /* gone */ }
  }
  return total;
}

// Chooses `file` as the picture, then makes its page; returns the longest
// gaps of a 20 ms timer on the page's main thread during each, and the
// browser's peak memory above what it held before.
async function largeRun(page, file) {
  await page.evaluate(() => {
    window.heartbeat = { last: performance.now(), longest: 0 };
    setInterval(() => {
      const now = performance.now();
      window.heartbeat.longest = Math.max(window.heartbeat.longest, now - window.heartbeat.last);
      window.heartbeat.last = now;
    }, 20);
  });
  const idle = browserMemory();
  let peak = idle;
  const sampler = setInterval(() => { peak = Math.max(peak, browserMemory()); }, 50);
  const gap = () => page.evaluate(() => {
    const h = window.heartbeat;
    const longest = Math.max(h.longest, performance.now() - h.last);
    h.longest = 0;
    return longest;
  });
  try {
    await gap();
    await page.setInputFiles('#picture-file', file);
    await page.waitForFunction((name) => document.getElementById('picture-source').textContent.includes(name),
      path.basename(file), { timeout: 60000, polling: 100 });
    const choose = await gap();
    const ms = await clickToResult(page, 'generate');
    const generate = await gap();
    await page.waitForTimeout(500);
    return { choose, generate, ms, peak: peak - idle };
  } finally {
    clearInterval(sampler);
  }
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'index.html'))) {
    console.log(`no index.html in ${webDir}: build with cmake --workflow --preset wasm`);
    process.exit(1);
  }
  for (const [how, names] of [
    ['served', ['index.html', 'page.js', 'zuvaridaviredoz.js', 'zuvaridaviredoz.wasm']],
    ['from disk', ['index.html', 'page.js', 'zuvaridaviredoz-file.js']],
  ]) {
    const files = names.map((name) => fs.readFileSync(path.join(webDir, name)));
    const bytes = files.reduce((n, f) => n + f.length, 0);
    const gzipped = files.reduce((n, f) => n + zlib.gzipSync(f, { level: 9 }).length, 0);
    console.log(`page + module, ${how}: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB), ` +
      `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB); target <= 250 KB`);
  }

  const example = fs.readFileSync(path.join(root, 'examples', 'picture.txt'));
  const big = Buffer.alloc(1 << 20);
  for (let i = 0; i < big.length; i += example.length) example.copy(big, i);
  const bigFile = path.join(require('os').tmpdir(), `zuva-web-bench-${process.pid}.txt`);
  fs.writeFileSync(bigFile, big);
  const large = Buffer.alloc(5.4e6);
  for (let i = 0; i < large.length; i += example.length) example.copy(large, i);
  const largeFile = path.join(require('os').tmpdir(), `zuva-web-bench-${process.pid}-large.txt`);
  fs.writeFileSync(largeFile, large);

  const { context, close } = await c.launch();
  const server = await c.serve(webDir);
  try {
    // Load to usable: a fresh tab each time (the browser's cache may keep the
    // files, as it would for a returning user).
    for (const [how, url] of [['served', server.base + 'index.html'], ['from disk', 'file://' + path.join(webDir, 'index.html')]]) {
      const times = [];
      for (let i = 0; i < runs; i++) {
        const tab = await context.newPage();
        await tab.goto(url);
        await tab.waitForSelector('#generate:not([disabled])', { timeout: 60000 });
        times.push(await tab.evaluate(() => performance.now()));
        await tab.close();
      }
      console.log(`load to usable, ${how}: ${median(times).toFixed(0)} ms median, ${Math.max(...times).toFixed(0)} ms slowest of ${runs}`);
    }
    const page = await context.newPage();
    await page.goto(server.base + 'index.html');
    await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });
    const measure = async (what, target) => {
      await clickToResult(page, 'generate');  // a first run, not counted
      const times = [];
      for (let i = 0; i < runs; i++) {
        // As far apart as a person's clicks: the page gets the next run's
        // worker ready meanwhile.
        await page.waitForTimeout(300);
        times.push(await clickToResult(page, 'generate'));
      }
      const shown = await page.textContent('#status');
      console.log(`${what}: click to page ${median(times).toFixed(1)} ms median, ` +
        `${Math.max(...times).toFixed(1)} ms slowest of ${runs}; target <= ${target} ms (${shown.trim()})`);
    };
    await page.click('#example');
    await measure(`example picture (${example.length} bytes)`, 50);
    await page.setInputFiles('#picture-file', bigFile);
    await measure('1 MiB picture', 1000);
    const size = await page.textContent('#download');
    console.log(`  1 MiB picture: ${size.trim()}`);
    const r = await largeRun(page, largeFile);
    console.log(`5.4 MB picture: click to page ${r.ms.toFixed(0)} ms (${(await page.textContent('#download')).trim()}); ` +
      `longest main-thread gap ${r.choose.toFixed(0)} ms choosing the file, ${r.generate.toFixed(0)} ms making the page ` +
      `(target < 200 ms); browser memory peak ${(r.peak / 1e6).toFixed(0)} MB above idle`);
  } finally {
    await close();
    await server.close();
    fs.rmSync(bigFile, { force: true });
    fs.rmSync(largeFile, { force: true });
  }
}

main().catch((e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
