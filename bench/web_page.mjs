// The page's speed: the time from the last keystroke to the answer drawn, on
// inputs of 10,000 rows, in Debian's headless Chromium. The page itself
// measures it (the status element's data-elapsed-ms: from the input event to
// the first moment after the frame that shows the answer), so it includes
// the pause the page waits for the next key.
//
// node bench/web_page.mjs --page build/web/relquery.html [--chromium PATH] [--runs N]
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/node/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const options = { chromium: '/usr/bin/chromium', runs: '9' };
for (let at = 2; at + 1 < process.argv.length; at += 2) options[process.argv[at].replace(/^--/, '')] = process.argv[at + 1];
const runs = Number(options.runs);

// 10,000 rows of T(id int, name char, dept int), a tenth of them repeated, in
// a scrambled order; the same every time.
function table(name) {
  let seed = 20240601;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed;
  };
  const words = 'alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima'.split(' ');
  const rows = [];
  for (let index = 0; index < 9000; index += 1) {
    rows.push(`${next() % 100000},'${words[next() % words.length]}${next() % 1000}',${next() % 100}`);
  }
  for (let index = 0; index < 1000; index += 1) rows.push(rows[next() % 9000]);
  return `${name}(id int, name char, dept int)\n${rows.join('\n')}\n`;
}

const QUERIES = [
  'T',
  'select(T,AND(GT(id,50000),EQ(dept,3)))',
  'project(T,dept)',
  'union(T,U)',
  'project(select(product(rename(project(T,dept),D(d)),rename(project(U,dept),E(e))),EQ(d,e)),d)',
];

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const profile = mkdtempSync(path.join(os.tmpdir(), 'relquery-page-bench-'));
const browser = await puppeteer.launch({
  executablePath: options.chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(pathToFileURL(path.resolve(options.page)).href);
  const done = () => page.waitForFunction(() => document.getElementById('status').dataset.state === 'done',
    { timeout: 60000 });
  await done();
  const tables = `${table('T')}\n${table('U').replace(/,(\d+)$/gm, (match, dept) => `,${(Number(dept) + 7) % 100}`)}`;
  console.log(`the last keystroke to the answer drawn, 10,000 rows a table, median of ${runs} (ms):`);
  for (const query of QUERIES) {
    const times = [];
    for (let run = 0; run < runs; run += 1) {
      // The query lacks its last character, which is then typed.
      await page.$eval('#input', (input, text) => {
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }, `${query.slice(0, -1)}\n${tables}`);
      await done();
      await page.focus('#input');
      await page.$eval('#input', (input, at) => input.setSelectionRange(at, at), query.length - 1);
      await page.keyboard.type(query.slice(-1));
      await done();
      const state = await page.$eval('#status', (status) => ({
        elapsed: Number(status.dataset.elapsedMs),
        message: document.getElementById('message').textContent,
      }));
      if (state.message) throw new Error(`${query}: ${state.message}`);
      times.push(state.elapsed);
    }
    console.log(`  ${median(times).toFixed(1).padStart(7)}  (max ${Math.max(...times).toFixed(1)})  ${query}`);
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
