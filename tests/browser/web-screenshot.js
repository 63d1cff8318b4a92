'use strict';
// Makes docs/web-page.png: the web page after it made the example page, as
// headless Chromium shows it. Usage: node tests/browser/web-screenshot.js build-wasm/web
const path = require('path');
const c = require('./common');

async function main() {
  const webDir = path.resolve(process.argv[2] || 'build-wasm/web');
  const root = path.resolve(__dirname, '..', '..');
  const server = await c.serve(webDir);
  const { context, close } = await c.launch();
  try {
    const page = await context.newPage();
    // Tall enough for the whole page: a full-page shot leaves the preview frame blank.
    await page.setViewportSize({ width: 1000, height: 1400 });
    await page.goto(server.base + 'index.html');
    await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });
    await page.click('#example');
    await page.click('#generate');
    await page.waitForSelector('#status[data-runs="1"]', { state: 'attached', timeout: 20000 });
    const preview = await (await page.$('#preview')).contentFrame();
    await preview.waitForSelector('a', { timeout: 20000 });
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(root, 'docs', 'web-page.png') });
  } finally {
    await close();
    await server.close();
  }
}

main().catch((e) => { console.log(e && e.stack || e); process.exit(1); });
