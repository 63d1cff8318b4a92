'use strict';
// Writes test pages for addresses served on 127.0.0.1 and checks in headless
// Chromium that the served images load and the missing ones do not, that
// every address reaches the link, its text and the image exactly as written,
// and that no markup or script the tool did not write is on the page, also
// after hovering every link.
const fs = require('fs');
const path = require('path');
const c = require('./common');

async function main() {
  const env = await c.setUp('zuva-testpage-');
  const { bin, context, dir, server } = env;
  let failed = 0;
  let passed = 0;
  const check = (ok, what) => { if (ok) passed++; else { failed++; console.log('FAIL testpage: ' + what); } };
  try {
    // Each image: the address after the server's base, and the file served
    // for it (none: the address is missing).
    const cases = [
      { name: 'served', images: [
        { address: 'red.png', file: 'red.png', png: c.makePng(1, 1, [255, 0, 0]) },
        { address: 'green.png', file: 'green.png', png: c.makePng(2, 2, [0, 160, 0]) },
        { address: 'blue.png', file: 'blue.png', png: c.makePng(3, 2, [0, 0, 255]) },
        { address: 'missing.png' },
      ] },
      // The server drops the query and undoes the browser's percent-encoding,
      // so the file name is the address without its query.
      { name: 'awkward', images: c.AWKWARD_ADDRESSES.map((address, i) => {
        const file = address.split('?')[0];
        return /onerror|onmouseover/.test(address) ? { address }
          : { address, file, png: c.makePng(i + 1, 1, [0, 0, 200]) };
      }) },
    ];
    for (const tc of cases) {
      for (const im of tc.images) if (im.png) fs.writeFileSync(path.join(dir, im.file), im.png);
      const addresses = tc.images.map((im) => server.base + im.address);
      fs.writeFileSync(path.join(dir, tc.name + '.txt'), '#ignore\n~\n#links\n' + addresses.join('\n') + '\n');
      c.runTool(bin, ['-t', tc.name + '.html', tc.name + '.txt'], dir);
      const { page, seen } = await c.openWatched(context, server.base + tc.name + '.html');
      const got = await page.evaluate(() => ({
        images: [...document.images].map((i) => ({ src: i.getAttribute('src'), complete: i.complete, w: i.naturalWidth })),
        links: [...document.querySelectorAll('a')].map((a) => ({ href: a.getAttribute('href'), text: a.textContent })),
      }));
      const stray = await c.strayMarkup(page);
      await c.hoverEveryLink(page);
      await page.close();
      const before = failed;
      const n = tc.images.length;
      check(got.images.length === n, `${tc.name}: images: got ${got.images.length}, want ${n}`);
      check(got.links.length === n, `${tc.name}: links: got ${got.links.length}, want ${n}`);
      tc.images.forEach((im, i) => {
        const addr = addresses[i];
        const img = got.images[i] || {};
        check(img.src === addr, `${tc.name}: image ${i}: src ${JSON.stringify(img.src)}, want ${JSON.stringify(addr)}`);
        check(im.png ? img.w > 0 : img.w === 0, `${tc.name}: image ${JSON.stringify(addr)}: naturalWidth ${img.w}`);
        const a = got.links[i] || {};
        check(a.href === addr && a.text === addr + ' ',
          `${tc.name}: link ${i}: href ${JSON.stringify(a.href)} text ${JSON.stringify(a.text)}, want ${JSON.stringify(addr)}`);
      });
      check(stray.length === 0, `${tc.name}: markup the tool does not write: ${stray.join(', ')}`);
      check(!seen.dialogs.length && !seen.errors.length,
        `${tc.name}: script ran: dialogs ${JSON.stringify(seen.dialogs)}, errors ${JSON.stringify(seen.errors)}`);
      const missing = tc.images.filter((im) => !im.png).length;
      if (failed === before) console.log(`ok testpage ${tc.name} (${n} addresses, ${missing} missing)`);
    }
  } finally {
    await c.teardown(env);
  }
  return { passed, failed };
}

c.runCheck(main);
