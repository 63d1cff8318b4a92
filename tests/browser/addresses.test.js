'use strict';
// Serves a generated page (of the Latin-1 example picture) and a test page
// on 127.0.0.1, both from one links file of images with UTF-8 file names and
// of addresses that would run script, and checks in headless Chromium that
// every image loads whatever encoding the browser guesses for the page, that
// no anchor or image is a javascript: or vbscript: address, and that clicking
// every empty link and every link made from a script address runs nothing:
// no dialog, no change of title, no page error.
const fs = require('fs');
const path = require('path');
const c = require('./common');

const root = path.resolve(__dirname, '..', '..');

// Image files with UTF-8 names: two, three and four bytes a character, and a blank.
const IMAGES = ['café.png', '日本.png', '😀.png', 'my café.png'];

// Each sets the title or opens a dialog if it ever runs; every disguise a
// browser still reads as a script scheme.
const SCRIPTS = [
  'javascript:alert(1)',
  'JaVaScRiPt:void(document.title="ran")',
  ' \t\x01javascript:alert(3)',
  'java\tscript:alert(4)',
  'vbscript:msgbox(5)',
];

// The links of `page`: the href as written and as the browser resolves it.
function anchorsOf(page) {
  return page.evaluate(() => [...document.querySelectorAll('a')].map((a) => ({
    href: a.getAttribute('href'), resolved: a.href, protocol: a.protocol,
  })));
}

// Loads `url` as an image inside `page`; its natural width, 0 when it fails.
function imageWidth(page, url) {
  return page.evaluate((u) => new Promise((resolve) => {
    const img = new Image();
    const timer = setTimeout(() => resolve(0), 10000);
    img.onload = () => { clearTimeout(timer); resolve(img.naturalWidth); };
    img.onerror = () => { clearTimeout(timer); resolve(0); };
    img.src = u;
  }), url);
}

// Clicks link `index` of the page at `url`, which must be in view, and waits
// for what the click can lead to: an empty href reloads the page; any other
// address has a moment to run. Returns the title and address afterwards.
async function clickLink(page, index) {
  const link = page.locator('a').nth(index);
  const href = await link.getAttribute('href');
  if (href === '') {
    await Promise.all([page.waitForEvent('load', { timeout: 10000 }), link.click({ timeout: 10000 })]);
  } else {
    await link.click({ timeout: 10000, noWaitAfter: true });
    await page.waitForTimeout(300);
  }
  return { title: await page.title(), url: page.url() };
}

async function main() {
  const env = await c.setUp('zuva-addresses-');
  const { bin, context, dir, server } = env;
  let failed = 0;
  let passed = 0;
  const check = (ok, what) => {
    if (ok) passed++; else { failed++; console.log('FAIL addresses: ' + what); }
  };
  try {
    IMAGES.forEach((name, i) => fs.writeFileSync(path.join(dir, name), c.makePng(i + 2, 1, [0, 90, 200])));
    // Written in UTF-8, then read back as bytes in latin1 characters, as
    // the tool and the reference see them.
    const imageAddresses = IMAGES.map((name) => Buffer.from(server.base + name, 'utf8').toString('latin1'));
    const addresses = [...imageAddresses, ...SCRIPTS];
    fs.writeFileSync(path.join(dir, 'links.txt'),
      Buffer.from('#ignore\n~\n#links\n' + addresses.join('\n') + '\n', 'latin1'));
    fs.copyFileSync(path.join(root, 'examples/picture.txt'), path.join(dir, 'picture.txt'));
    c.runTool(bin, ['-g', 'picture.txt', 'generated.html', 'links.txt'], dir);
    c.runTool(bin, ['-t', 'tested.html', 'links.txt'], dir);

    // Which address each link of a page comes from.
    const { ignore } = c.parseLinks(fs.readFileSync(path.join(dir, 'links.txt')));
    const pick = c.makePicker(addresses.length);
    const drawn = [];
    for (const row of c.pictureRows(fs.readFileSync(path.join(dir, 'picture.txt')))) {
      for (const b of Buffer.from(row, 'latin1')) if (!ignore.has(b)) drawn.push(addresses[pick()]);
    }
    const pages = [{ name: 'generated', sources: drawn }, { name: 'tested', sources: addresses }];

    for (const pg of pages) {
      const url = server.base + pg.name + '.html';
      const { page, seen } = await c.openWatched(context, url);
      const anchors = await anchorsOf(page);
      check(anchors.length === pg.sources.length,
        `${pg.name}: ${anchors.length} links, want ${pg.sources.length}`);
      check(!anchors.some((a) => a.protocol === 'javascript:' || a.protocol === 'vbscript:'),
        `${pg.name}: an anchor with a script protocol: ` +
        JSON.stringify(anchors.filter((a) => a.protocol !== 'http:').map((a) => a.href)));
      anchors.forEach((a, i) => {
        const want = c.expectedHref(pg.sources[i] || '');
        if (a.href !== want) check(false, `${pg.name}: link ${i}: href ${JSON.stringify(a.href)}, want ${JSON.stringify(want)}`);
      });

      // Every image address, as the browser resolves it, loads: on the test
      // page as its own image, on the generated page through its links.
      for (let k = 0; k < imageAddresses.length; k++) {
        const i = pg.sources.indexOf(imageAddresses[k]);
        check(i >= 0, `${pg.name}: no link to ${IMAGES[k]}`);
        if (i < 0 || !anchors[i]) continue;
        const width = await imageWidth(page, anchors[i].resolved);
        check(width === k + 2, `${pg.name}: ${IMAGES[k]} requested as ${anchors[i].resolved}: width ${width}`);
      }
      if (pg.name === 'tested') {
        const images = await page.evaluate(() => [...document.images].map((img) => ({
          src: img.src, width: img.naturalWidth, protocol: new URL(img.src, location.href).protocol,
        })));
        IMAGES.forEach((name, k) => check(images[k] && images[k].width === k + 2,
          `tested: image ${name}: ${JSON.stringify(images[k])}`));
        check(!images.some((img) => img.protocol === 'javascript:' || img.protocol === 'vbscript:'),
          'tested: an image with a script protocol');
      }

      // Every link that is empty or made from a script address, clicked.
      const title = await page.title();
      const clicks = [];
      anchors.forEach((a, i) => { if (a.href === '' || c.runsScript(pg.sources[i] || '')) clicks.push(i); });
      await page.setViewportSize({ width: 1600, height: 1200 });
      for (const i of clicks) {
        const after = await clickLink(page, i);
        if (after.title !== title || after.url !== url) {
          check(false, `${pg.name}: clicking link ${i} changed the page: title ${JSON.stringify(after.title)}, address ${after.url}`);
          await page.goto(url, { waitUntil: 'load', timeout: 20000 });
        }
      }
      check(clicks.length >= SCRIPTS.length, `${pg.name}: only ${clicks.length} links to click`);
      check(!seen.dialogs.length && !seen.errors.length,
        `${pg.name}: script ran: ${seen.dialogs.length} dialogs ${JSON.stringify(seen.dialogs.slice(0, 5))}, ` +
        `errors ${JSON.stringify(seen.errors.slice(0, 5))}`);
      await page.close();
      console.log(`${pg.name}: ${anchors.length} links, ${clicks.length} clicked, ${seen.dialogs.length} dialogs`);
    }
  } finally {
    await c.teardown(env);
  }
  return { passed, failed };
}

c.runCheck(main);
