'use strict';
// CI: every package of the browser checks' lock files must admit the oldest
// node we support, Debian 12's own (its nodejs, which emscripten depends on):
//   node .ci/engines.js [LOCK [VERSION]]
// (defaults: tests/browser/package-lock.json and
// tests/browser/firefox/package-lock.json, and 18.19.0). A package whose
// `engines.node` leaves that version out may refuse to load there, so the
// browser tests would fail on it rather than run. The ranges are read with
// the semver module of the npm at hand, the rules npm itself applies.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const browserDir = path.join(__dirname, '..', 'tests', 'browser');
const lockPaths = process.argv[2] ? [process.argv[2]]
  : [path.join(browserDir, 'package-lock.json'), path.join(browserDir, 'firefox', 'package-lock.json')];
const version = process.argv[3] || '18.19.0';

function loadSemver() {
  // npm's own copy sits in its node_modules (npm from the node project or
  // its packagers); Debian's npm finds it on node's global path instead.
  try {
    const npmCli = fs.realpathSync(execFileSync('sh', ['-c', 'command -v npm']).toString().trim());
    const npmDir = path.resolve(path.dirname(npmCli), '..');
    return require(require.resolve('semver', { paths: [npmDir] }));
  } catch (e) {
    return require('semver');
  }
}

const semver = loadSemver();
const refused = [];
let checked = 0;
for (const lockPath of lockPaths) {
  const lock = JSON.parse(fs.readFileSync(lockPath, 'utf8'));
  let inLock = 0;
  for (const [where, entry] of Object.entries(lock.packages || {})) {
    if (where === '') continue;
    inLock++;
    const range = entry.engines && entry.engines.node;
    if (range && !semver.satisfies(version, range, { includePrerelease: true })) {
      refused.push(`${where.replace(/^.*node_modules\//, '')} ${entry.version}: node ${range}`);
    }
  }
  if (inLock === 0) {
    console.log(`FAIL: no packages in ${lockPath}`);
    process.exit(1);
  }
  checked += inLock;
}
for (const line of refused) console.log(`FAIL: ${line} leaves out node ${version}`);
console.log(`${checked - refused.length} passed, ${refused.length} failed: packages that admit node ${version}`);
process.exit(refused.length ? 1 : 0);
