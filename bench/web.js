'use strict';
// The web page's size and speed in headless Chromium:
//   node bench/web.js [WEB_FOLDER]      (default build-wasm/web; build it
//                                        with cmake --workflow --preset wasm)
// Prints the bytes of the page and its module (as served, and gzipped), then
// the time from a click on "generate" until the page is ready to download,
// for the example picture and for a 1 MiB picture (the example repeated),
// over RUNS runs each (default 15): median and slowest. Needs Chromium and the
// npm packages of tests/browser (npm ci there).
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

async function main() {
  if (!fs.existsSync(path.join(webDir, 'index.html'))) {
    console.log(`no index.html in ${webDir}: build with cmake --workflow --preset wasm`);
    process.exit(1);
  }
  const files = ['index.html', 'zuvaridaviredoz.js'].map((name) => fs.readFileSync(path.join(webDir, name)));
  const bytes = files.reduce((n, f) => n + f.length, 0);
  const gzipped = files.reduce((n, f) => n + zlib.gzipSync(f, { level: 9 }).length, 0);
  console.log(`page + module: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB), gzipped ${gzipped} bytes; target <= 250 KB`);

  const example = fs.readFileSync(path.join(root, 'examples', 'picture.txt'));
  const big = Buffer.alloc(1 << 20);
  for (let i = 0; i < big.length; i += example.length) example.copy(big, i);
  const bigFile = path.join(require('os').tmpdir(), `zuva-web-bench-${process.pid}.txt`);
  fs.writeFileSync(bigFile, big);

  const { context, close } = await c.launch();
  const server = await c.serve(webDir);
  try {
    const page = await context.newPage();
    await page.goto(server.base + 'index.html');
    await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });
    const measure = async (what, target) => {
      await clickToResult(page, 'generate');  // a first run, not counted
      const times = [];
      for (let i = 0; i < runs; i++) times.push(await clickToResult(page, 'generate'));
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
  } finally {
    await close();
    await server.close();
    fs.rmSync(bigFile, { force: true });
  }
}

main().catch((e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
