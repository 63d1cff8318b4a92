'use strict';
// Makes the screenshots of the web page after it made the example page, as
// headless Chromium shows it: docs/web-page.png on a desktop (1280 x 900) and
// docs/web-page-phone.png on a phone (390 px wide, the whole page).
// Usage: node tests/browser/web-screenshot.js build-wasm/web
const path = require('path');
const c = require('./common');

async function shoot(context, url, width, height, file, whole) {
  const page = await context.newPage();
  await page.setViewportSize({ width, height });
  await page.goto(url);
  await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });
  await page.click('#example');
  await page.click('#generate');
  await c.settledRuns(page, 1, 20000);
  const preview = await (await page.$('#preview')).contentFrame();
  await preview.waitForSelector('a', { timeout: 20000 });
  if (whole) {
    // A viewport as tall as the page: a full-page shot leaves the preview frame blank.
    const tall = await page.evaluate(() => document.documentElement.scrollHeight);
    await page.setViewportSize({ width, height: tall });
  }
  await page.evaluate(() => new Promise((r) => { window.scrollTo(0, 0); requestAnimationFrame(() => requestAnimationFrame(r)); }));
  await page.screenshot({ path: file });
  await page.close();
}

async function main() {
  const webDir = path.resolve(process.argv[2] || 'build-wasm/web');
  const docs = path.resolve(__dirname, '..', '..', 'docs');
  const server = await c.serve(webDir);
  const { context, close } = await c.launch();
  try {
    await shoot(context, server.base + 'index.html', 1280, 900, path.join(docs, 'web-page.png'), false);
    await shoot(context, server.base + 'index.html', 390, 844, path.join(docs, 'web-page-phone.png'), true);
  } finally {
    await close();
    await server.close();
  }
}

main().catch((e) => { console.log(e && e.stack || e); process.exit(1); });
