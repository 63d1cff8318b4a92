'use strict';
// A page made from Unicode art, in a real browser, over HTTP and from file://:
// it shows exactly the picture's characters (blanks as no-break spaces), each
// linked character a link of its own to the drawn address, each box-drawing
// and block character on its own cell of the monospace grid, and the ignored
// background character without a link.
//
//   node unicode.test.js TOOL [chromium|firefox]
//
// Chromium is driven by playwright-core; Firefox ESR (/usr/bin/firefox-esr,
// or $FIREFOX) by puppeteer-core over WebDriver BiDi, from tests/browser/firefox.
const fs = require('fs');
const os = require('os');
const path = require('path');
const c = require('./common');

// Box drawing, blocks, braille, an emoji and wide East Asian characters, with
// a byte-order mark and CR LF line ends; "░" is ignored.
const ROWS = [
  '┌────────┐',
  '│░░████░░│',
  '│░▓▓▒▒▓▓░│',
  '│ ╔═╗ ╚═╝│',
  '├──┼──┼──┤',
  '│⣿⡇⢸⣀ 😀 │',
  '│日本 ░░ │',
  '└────────┘',
];
const PICTURE = Buffer.from('\ufeff' + ROWS.join('\r\n') + '\r\n', 'utf8');
const LINKS = ['a.png', 'b.png', 'c.png'];
const LINKS_FILE = Buffer.from('#ignore\n░\n#links\n' + LINKS.join('\n') + '\n', 'utf8');
const IGNORED = '░';

// Rows drawn only in box drawing, blocks and blanks must sit on the grid.
const onGrid = (row) => Array.from(row).every((ch) => ch === ' ' || /[\u2500-\u259f]/u.test(ch));

// Every character of the picture as the page shows it, in reading order:
// its text, the address of the link it is in (null outside any), whether that
// link holds anything else, and its box.
function readCharacters() {
  const rows = [[]];
  const font = document.querySelector('font');
  for (const node of font.childNodes) {
    if (node.nodeName === 'BR') { rows.push([]); continue; }
    if (node.nodeType === Node.TEXT_NODE) {
      let at = 0;
      for (const ch of node.data) {
        // The line end written after <br> is layout whitespace.
        if (ch !== '\n' && ch !== '\r') {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + ch.length);
          const r = range.getBoundingClientRect();
          rows[rows.length - 1].push({ ch, href: null, alone: true, left: r.left, width: r.width, top: r.top });
        }
        at += ch.length;
      }
      continue;
    }
    const r = node.getBoundingClientRect();
    const a = node.nodeName === 'A';
    rows[rows.length - 1].push({
      ch: node.textContent, href: a ? node.getAttribute('href') : '<' + node.nodeName + '>',
      alone: a && node.childNodes.length === 1 && Array.from(node.textContent).length === 1,
      left: r.left, width: r.width, top: r.top,
    });
  }
  return rows;
}

function check(rows) {
  const errors = [];
  const pick = c.makePicker(LINKS.length);
  if (rows.length !== ROWS.length) errors.push(`rows: got ${rows.length}, want ${ROWS.length}`);
  let cell = 0;
  ROWS.forEach((want, r) => {
    const got = rows[r] || [];
    const chars = Array.from(want).map((ch) => (ch === ' ' ? '\u00a0' : ch));
    const text = got.map((g) => g.ch).join('');
    if (text !== chars.join('')) errors.push(`row ${r}: shows ${JSON.stringify(text)}, want ${JSON.stringify(chars.join(''))}`);
    chars.forEach((ch, col) => {
      const g = got[col];
      if (!g) return;
      const href = ch === IGNORED ? null : LINKS[pick()];
      if (g.href !== href) errors.push(`row ${r} col ${col} (${ch}): link ${g.href}, want ${href}`);
      if (!g.alone) errors.push(`row ${r} col ${col} (${ch}): its link holds more than this character`);
    });
    if (onGrid(want) && got.length === chars.length) {
      if (!cell) cell = got[0].width;
      got.forEach((g, col) => {
        if (Math.abs(g.width - cell) > 0.5 || Math.abs(g.left - (got[0].left + col * cell)) > 0.5 ||
            Math.abs(g.top - got[0].top) > 0.5) {
          errors.push(`row ${r} col ${col} (${g.ch}): box ${g.left.toFixed(2)}+${g.width.toFixed(2)} at ${g.top}, ` +
            `want ${(got[0].left + col * cell).toFixed(2)}+${cell.toFixed(2)}`);
        }
      });
    }
  });
  if (!(cell > 0)) errors.push('no row on the grid was measured');
  return errors;
}

async function main() {
  const bin = process.argv[2] && path.resolve(process.argv[2]);
  if (!bin || !fs.existsSync(bin)) { console.log('FAIL: no tool binary given'); process.exit(1); }
  const which = process.argv[3] || 'chromium';
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-unicode-'));
  fs.writeFileSync(path.join(dir, 'picture.txt'), PICTURE);
  fs.writeFileSync(path.join(dir, 'links.txt'), LINKS_FILE);
  c.runTool(bin, ['-g', 'picture.txt', 'page.html', 'links.txt'], dir);
  const server = await c.serve(dir);
  const browser = await c.openBrowser(which);
  let passed = 0;
  let failed = 0;
  try {
    for (const url of [server.base + 'page.html', 'file://' + path.join(dir, 'page.html')]) {
      await browser.page.goto(url, { timeout: 30000 });
      const errors = check(await browser.page.evaluate(readCharacters));
      if (c.reportErrors(which, url, errors, `${url.split(':')[0]}: ${ROWS.length} rows of Unicode art, one link per character`)) passed++;
      else failed++;
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return { passed, failed };
}

c.runCheck(main, 150);
