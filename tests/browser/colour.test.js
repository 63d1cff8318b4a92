'use strict';
// Pages of pictures coloured with terminal escape sequences (the golden
// pictures of chafa and toilet art), and of UTF-8 grid art, in a real browser:
// every character shows the colour, background and weight that a plain reading
// of the sequences gives it (linked characters, ignored ones and blanks
// alike), each linked character is a link of its own to the drawn address, a
// painted row meets the painted row below it without a gap, and in grid art
// every box-drawing, block, geometric-shape and braille character takes the
// width of an ASCII character, so rows of equal length are of equal width. A
// picture with ignored "<" and "&" shows them as they are.
//
//   node colour.test.js TOOL [chromium|firefox]
const fs = require('fs');
const os = require('os');
const path = require('path');
const c = require('./common');

const ART = path.join(__dirname, '..', 'e2e', 'cases', 'generate-colour-art', 'in');
const COLOUR_PICTURES = ['chafa-256.txt', 'chafa-direct.txt', 'chafa-16.txt', 'toilet-gay.txt',
  'toilet-metal.txt', 'toilet-braille.txt', 'toilet-ascii.txt', 'sequences.txt'];
const LINKS = ['a.png', 'b.png'];
// The links file for characters `ignored` (the blank by default).
const linksFile = (ignored = [' ']) => '#ignore\n' + ignored.map((ch) => ch + '\n').join('') + '#links\n' + LINKS.join('\n') + '\n';
// Ignored "<" and "&" show as themselves, and nothing after them is lost.
const MARKUP = { text: '--<!---#--\n&amp; <b>#\n', ignored: ['-', '<', '!', '&', 'b', '>'] };

// Every character of U+2500-U+25FF and U+2800-U+28FF, 32 to a row, after a
// row of as many ASCII characters; the same with escape sequences around
// each character, so the coloured page is held to the grid too.
function gridPicture(coloured) {
  const rows = ['#'.repeat(32)];
  for (const start of [0x2500, 0x2800]) {
    for (let row = 0; row < 8; row++) {
      let line = '';
      for (let i = 0; i < 32; i++) {
        const ch = String.fromCodePoint(start + row * 32 + i);
        line += coloured ? `\x1b[38;5;${(row * 32 + i) % 256};48;5;${255 - i}m${ch}` : ch;
      }
      rows.push(line + (coloured ? '\x1b[0m' : ''));
    }
  }
  return rows.join('\n') + '\n';
}

// --- A plain reading of the rules: the cells a 256-colour terminal shows.
const SYSTEM = [0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
  0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff];
function palette(n) {
  if (n < 16) return SYSTEM[n];
  if (n >= 232) return (8 + 10 * (n - 232)) * 0x010101;
  const l = (v) => (v ? 55 + 40 * v : 0);
  const k = n - 16;
  return l(Math.floor(k / 36)) * 0x10000 + l(Math.floor(k / 6) % 6) * 0x100 + l(k % 6);
}
const rgb = (v) => `rgb(${v >> 16 & 255}, ${v >> 8 & 255}, ${v & 255})`;

// The length of the sequence at line[i] (an ESC), or 0.
function sequenceAt(line, i) {
  const code = (j) => line.charCodeAt(j);
  const inRange = (j, lo, hi) => j < line.length && code(j) >= lo && code(j) <= hi;
  if (i + 1 >= line.length) return 0;
  const intro = line[i + 1];
  let j = i + 2;
  if (intro === '[') {
    while (inRange(j, 0x30, 0x3f)) j++;
    while (inRange(j, 0x20, 0x2f)) j++;
    return inRange(j, 0x40, 0x7e) ? j + 1 - i : 0;
  }
  if (']PX^_'.includes(intro)) {
    for (; j < line.length; j++) {
      if (line[j] === '\x07') return j + 1 - i;
      if (line[j] === '\x1b') return line[j + 1] === '\\' ? j + 2 - i : 0;
    }
    return 0;
  }
  if (inRange(i + 1, 0x20, 0x2f)) {
    while (inRange(j, 0x20, 0x2f)) j++;
    return inRange(j, 0x30, 0x7e) ? j + 1 - i : 0;
  }
  return inRange(i + 1, 0x30, 0x7e) ? 2 : 0;
}

function applySgr(seq, s) {
  const m = /^\x1b\[([0-9;:]*)m$/.exec(seq);
  if (!m) return;
  const groups = m[1].split(';').map((g) => g.split(':').map((v) => (v === '' ? 0 : Number(v))));
  for (let i = 0; i < groups.length; i++) {
    const g = groups[i];
    const p = g[0];
    if (p === 38 || p === 48 || p === 58) {
      let colour = null;
      if (g.length > 1) {
        if (g[1] === 5 && g.length > 2 && g[2] < 256) colour = palette(g[2]);
        if (g[1] === 2 && g.length > 4) {
          const [r, gr, b] = g.slice(g.length > 5 ? 3 : 2);
          if (r < 256 && gr < 256 && b < 256) colour = r * 65536 + gr * 256 + b;
        }
      } else if (groups[i + 1] && groups[i + 1][0] === 5) {
        if (groups[i + 2] && groups[i + 2][0] < 256) colour = palette(groups[i + 2][0]);
        i += 2;
      } else if (groups[i + 1] && groups[i + 1][0] === 2) {
        if (groups[i + 4]) {
          const [r, gr, b] = [groups[i + 2][0], groups[i + 3][0], groups[i + 4][0]];
          if (r < 256 && gr < 256 && b < 256) colour = r * 65536 + gr * 256 + b;
        }
        i += 4;
      } else if (groups[i + 1]) {
        i += 1;
      }
      if (colour !== null && p === 38) s.fg = colour;
      if (colour !== null && p === 48) s.bg = colour;
    } else if (p === 0) { s.fg = null; s.bg = null; s.bold = false; s.reverse = false; }
    else if (p === 1) s.bold = true;
    else if (p === 22) s.bold = false;
    else if (p === 7) s.reverse = true;
    else if (p === 27) s.reverse = false;
    else if (p >= 30 && p <= 37) s.fg = palette(p - 30);
    else if (p >= 90 && p <= 97) s.fg = palette(p - 82);
    else if (p >= 40 && p <= 47) s.bg = palette(p - 40);
    else if (p >= 100 && p <= 107) s.bg = palette(p - 92);
    else if (p === 39) s.fg = null;
    else if (p === 49) s.bg = null;
  }
}

// The picture's rows of cells: { ch, fg, bg, bold }, the page's own colours
// black on no background.
function modelCells(text) {
  const s = { fg: null, bg: null, bold: false, reverse: false };
  const rows = text.replace(/\n$/, '').split('\n');
  return rows.map((line) => {
    const cells = [];
    for (let i = 0; i < line.length;) {
      if (line[i] === '\x1b') {
        const n = sequenceAt(line, i);
        if (n) { applySgr(line.slice(i, i + n), s); i += n; continue; }
      }
      const ch = String.fromCodePoint(line.codePointAt(i));
      i += ch.length;
      let fg = s.fg;
      let bg = s.bg;
      if (s.reverse) { fg = s.bg === null ? 0xffffff : s.bg; bg = s.fg === null ? 0 : s.fg; }
      cells.push({ ch: ch === ' ' ? '\u00a0' : ch, fg: rgb(fg === null ? 0 : fg), bg: bg === null ? null : rgb(bg), bold: s.bold });
    }
    return cells;
  });
}

// --- What the page shows, read in the browser.
function readCells() {
  const rows = [[]];
  const font = document.querySelector('font');
  const walk = (node) => {
    if (node.nodeName === 'BR') { rows.push([]); return; }
    if (node.nodeType !== Node.TEXT_NODE) { node.childNodes.forEach(walk); return; }
    let at = 0;
    for (const ch of node.data) {
      if (ch !== '\n' && ch !== '\r') {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + ch.length);
        const r = range.getBoundingClientRect();
        const el = node.parentElement;
        const style = getComputedStyle(el);
        let bg = null;
        for (let e = el; e && e !== font; e = e.parentElement) {
          const b = getComputedStyle(e).backgroundColor;
          if (b !== 'rgba(0, 0, 0, 0)' && b !== 'transparent') { bg = b; break; }
        }
        // The box its background paints: the element's, where one holds it.
        const paint = bg ? (() => {
          const boxes = Array.from(el.closest('span').getClientRects());
          const hit = boxes.find((b) => b.left <= r.left + 0.5 && b.right >= r.right - 0.5) || r;
          return { top: hit.top, bottom: hit.bottom };
        })() : null;
        const a = el.closest('a');
        rows[rows.length - 1].push({
          ch, fg: style.color, bg, bold: Number(style.fontWeight) >= 600,
          href: a ? a.getAttribute('href') : null,
          alone: !!a && Array.from(a.textContent).length === 1,
          left: r.left, right: r.right, top: r.top, bottom: r.bottom, paint,
        });
      }
      at += ch.length;
    }
  };
  font.childNodes.forEach(walk);
  return rows;
}

function checkPage(name, text, rows, gridOnly, ignored = [' ']) {
  const errors = [];
  const want = modelCells(text);
  const pick = c.makePicker(LINKS.length);
  if (rows.length !== want.length) errors.push(`${name}: ${rows.length} rows, want ${want.length}`);
  want.forEach((cells, r) => {
    const got = rows[r] || [];
    const shown = got.map((g) => g.ch).join('');
    const wanted = cells.map((w) => w.ch).join('');
    if (shown !== wanted) errors.push(`${name} row ${r}: shows ${JSON.stringify(shown)}, want ${JSON.stringify(wanted)}`);
    cells.forEach((w, col) => {
      const g = got[col];
      if (!g) return;
      const at = `${name} row ${r} col ${col} (${JSON.stringify(w.ch)})`;
      const href = ignored.includes(w.ch === '\u00a0' ? ' ' : w.ch) ? null : LINKS[pick()];
      if (g.href !== href) errors.push(`${at}: link ${g.href}, want ${href}`);
      if (href && !g.alone) errors.push(`${at}: its link holds more than this character`);
      if (gridOnly) return;
      if (g.fg !== w.fg) errors.push(`${at}: colour ${g.fg}, want ${w.fg}`);
      if (g.bg !== w.bg) errors.push(`${at}: background ${g.bg}, want ${w.bg}`);
      if (g.bold !== w.bold) errors.push(`${at}: bold ${g.bold}, want ${w.bold}`);
      // A painted cell meets the painted cell below it.
      const below = rows[r + 1] && rows[r + 1][col];
      if (g.paint && below && below.paint && below.paint.top > g.paint.bottom + 0.01) {
        errors.push(`${at}: a gap of ${(below.paint.top - g.paint.bottom).toFixed(2)} px above the painted cell below`);
      }
    });
  });
  // One grid: every character of a row of the same length as the first
  // ASCII-only row takes the same width, and the rows end level.
  const ascii = rows.find((row, r) => want[r] && want[r].every((w) => w.ch.charCodeAt(0) < 128));
  if (ascii && ascii.length) {
    const cell = (ascii[ascii.length - 1].right - ascii[0].left) / ascii.length;
    rows.forEach((row, r) => {
      if (!row.length || !(want[r] || []).every((w) => /[\u0020-\u007e\u00a0\u2500-\u25ff\u2800-\u28ff]/u.test(w.ch))) return;
      row.forEach((g, col) => {
        if (Math.abs(g.right - g.left - cell) > 0.05 || Math.abs(g.left - (row[0].left + col * cell)) > 0.5) {
          errors.push(`${name} row ${r} col ${col} (U+${g.ch.codePointAt(0).toString(16).toUpperCase()}): ` +
            `width ${(g.right - g.left).toFixed(3)} at ${(g.left - row[0].left).toFixed(2)}, want ${cell.toFixed(3)} at ${(col * cell).toFixed(2)}`);
        }
      });
    });
  } else if (gridOnly) {
    errors.push(`${name}: no ASCII row to measure the grid by`);
  }
  return errors;
}

async function main() {
  const bin = process.argv[2] && path.resolve(process.argv[2]);
  if (!bin || !fs.existsSync(bin)) { console.log('FAIL: no tool binary given'); process.exit(1); }
  const which = process.argv[3] || 'chromium';
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva-colour-'));
  const pages = COLOUR_PICTURES.map((file) => ({ name: file, bytes: fs.readFileSync(path.join(ART, file)), gridOnly: false }));
  pages.push({ name: 'grid.txt', bytes: Buffer.from(gridPicture(false), 'utf8'), gridOnly: true });
  pages.push({ name: 'coloured-grid.txt', bytes: Buffer.from(gridPicture(true), 'utf8'), gridOnly: false });
  pages.push({ name: 'markup.txt', bytes: Buffer.from(MARKUP.text), gridOnly: false, ignored: MARKUP.ignored });
  for (const p of pages) {
    fs.writeFileSync(path.join(dir, p.name), p.bytes);
    fs.writeFileSync(path.join(dir, p.name + '.links'), linksFile(p.ignored));
    c.runTool(bin, ['-g', p.name, p.name + '.html', p.name + '.links'], dir);
  }
  const server = await c.serve(dir);
  const browser = await c.openBrowser(which);
  let passed = 0;
  let failed = 0;
  try {
    for (const p of pages) {
      await browser.page.goto(server.base + p.name + '.html', { timeout: 30000 });
      // The pictures are UTF-8 or ASCII; Latin-1 art is left to the other checks.
      const errors = checkPage(p.name, p.bytes.toString('utf8'), await browser.page.evaluate(readCells), p.gridOnly, p.ignored);
      if (c.reportErrors(which, p.name, errors, `${p.name}: every cell as the terminal shows it`)) passed++;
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
