'use strict';
// The web page with Unicode art pasted from the clipboard into its picture
// text area, in headless Chromium: the page it offers is the tool's page for
// that text saved as UTF-8 (one link per character, each written as its
// character reference), and its preview shows exactly the pasted characters.
// The same for the Latin-1 example picture once its text is edited.
//
//   node web-unicode.test.js WEB_FOLDER NODE_TOOL
// WEB_FOLDER holds index.html and its module; NODE_TOOL is the tool built for
// node, which makes the expected page.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const c = require('./common');

const ART = [
  '╔══════╗',
  '║░████░║',
  '║░▓▒▒▓░║',
  '║ ┌──┐ ║',
  '╚══════╝',
].join('\n') + '\n';
const LINKS = '#ignore\n░\n#links\nhttps://example.org/a.png\nhttps://example.org/b.png\n';

// The tool's page for these texts saved as UTF-8, from the node build.
function expectedPage(tool, picture, links) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-web-unicode-'));
  try {
    fs.writeFileSync(path.join(dir, 'picture.txt'), picture, 'utf8');
    fs.writeFileSync(path.join(dir, 'links.txt'), links, 'utf8');
    execFileSync(process.execPath, [tool, '-g', 'picture.txt', 'page.html', 'links.txt'],
      { cwd: dir, input: '', timeout: 20000 });
    return fs.readFileSync(path.join(dir, 'page.html'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The preview's picture, row by row, as it shows it.
function previewRows() {
  const rows = [''];
  for (const node of document.querySelector('font').childNodes) {
    if (node.nodeName === 'BR') rows.push('');
    else rows[rows.length - 1] += node.textContent.replace(/\n/g, '');
  }
  return rows;
}

// Generates from what the text areas hold now: the page offered must be the
// tool's page for those texts as UTF-8, with "█" as its reference when `art`
// is set, and the preview must show the picture's text. A change of the
// inputs may have started a run by itself: the click comes once the page is
// idle, and the run waited for is the one after it, whatever the count.
async function generated(page, tool, art) {
  const errors = [];
  await c.settledRuns(page);
  const picture = await page.inputValue('#picture');
  const want = expectedPage(tool, picture, await page.inputValue('#links'));
  const runs = await c.settledRuns(page);
  await page.click('#generate');
  await c.settledRuns(page, runs + 1);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#download')]);
  const got = fs.readFileSync(await download.path());
  if (!got.equals(want)) errors.push(`the page offered differs from the tool's page (${got.length} bytes, want ${want.length})`);
  if (art && !got.includes('&#x2588;')) errors.push('the page does not write "█" as its character reference');
  const frame = await (await page.$('#preview')).contentFrame();
  await frame.waitForSelector('font', { state: 'attached', timeout: 10000 });
  const shown = await frame.evaluate(previewRows);
  const rows = picture.replace(/\r?\n$/, '').split(/\r?\n/).map((row) => row.replace(/ /g, '\u00a0'));
  if (JSON.stringify(shown) !== JSON.stringify(rows)) {
    errors.push(`the preview shows ${JSON.stringify(shown)}, want ${JSON.stringify(rows)}`);
  }
  return errors;
}

async function main() {
  const [webDir, tool] = process.argv.slice(2).map((p) => p && path.resolve(p));
  if (!webDir || !tool || !fs.existsSync(path.join(webDir, 'index.html')) || !fs.existsSync(tool)) {
    console.log('FAIL: usage: web-unicode.test.js WEB_FOLDER NODE_TOOL');
    process.exit(1);
  }
  const { chromium } = c.loadPlaywright();
  const browser = await chromium.launch({ executablePath: c.chromiumPath(), args: ['--no-sandbox'], timeout: 60000 });
  const server = await c.serve(webDir);
  const results = [];
  try {
    const context = await browser.newContext({ acceptDownloads: true, permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await context.newPage();
    await page.goto(server.base + 'index.html', { timeout: 30000 });
    await page.waitForSelector('#generate:not([disabled])', { timeout: 20000 });

    // Pasted from the clipboard, as a user does.
    await page.evaluate((text) => navigator.clipboard.writeText(text), ART);
    await page.focus('#picture');
    await page.keyboard.press('Control+V');
    const pasted = await page.inputValue('#picture');
    await page.fill('#links', LINKS);
    const errors = pasted === ART ? [] : [`the text area holds ${JSON.stringify(pasted)} after the paste`];
    results.push(['pasted Unicode art', errors.concat(await generated(page, tool, true))]);

    // The Latin-1 example, edited: its text is now UTF-8, and each of its
    // characters is still one character of the page.
    await page.click('#example');
    await page.focus('#picture');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    results.push(['the example picture, edited', await generated(page, tool, false)]);
  } finally {
    await browser.close();
    await server.close();
  }
  let failed = 0;
  for (const [name, errors] of results) {
    if (errors.length) {
      failed++;
      console.log(`FAIL web page, ${name}:\n  ` + errors.join('\n  '));
    } else {
      console.log(`ok web page, ${name}: the tool's page for the text as UTF-8, and the preview shows its characters`);
    }
  }
  process.exit(failed ? 1 : 0);
}

setTimeout(() => { console.log('FAIL: no result within 120 s'); process.exit(1); }, 120000).unref();
main().catch((e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
