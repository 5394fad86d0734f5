// The browser page, opened from a file in Debian's headless Chromium through
// puppeteer-core: typed input gives the output file and message relquery
// gives (the end-to-end cases' expected files, which the native program is
// held to); a failure marks its node; a link restores its input; the output
// file downloads byte for byte; markup in the input stays text; a 10 MB paste
// answers; a slow query leaves the page free and is given up for newer input;
// and the page makes no network request at all.
//
// node page_test.mjs --page relquery.html --chromium /usr/bin/chromium
//                    --cases tests/cases --examples examples --work DIR
import { createRequire } from 'node:module';
import { readFileSync, readdirSync, rmSync, mkdirSync, existsSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../node/package.json', import.meta.url));
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.error('puppeteer-core is missing: run npm ci --prefix tests/node --no-audit --no-fund');
  process.exit(1);
}

const options = {};
for (let at = 2; at + 1 < process.argv.length; at += 2) options[process.argv[at].replace(/^--/, '')] = process.argv[at + 1];
for (const name of ['page', 'chromium', 'cases', 'examples', 'work']) {
  if (!options[name]) {
    console.error(`missing --${name}`);
    process.exit(2);
  }
}

// The cases typed into the page: successes, and each kind of failure the
// page can meet (a malformed header while reading, failures of the query,
// a failure while writing an input table, which leaves part of the output).
const TYPED_CASES = [
  'staff-example',
  'ordering-texts-bytewise-numbers-numerically',
  'numbers-64-bit-limits-and-saturation',
  'union-with-reordered-columns',
  'select-text-comparisons-and-not',
  'bare-keyword-union-parse-error',
  'header-two-blanks-between-name-and-type-schema-error',
  'project-same-column-twice-schema-error',
  'minus-meets-mixed-kinds-type-error',
  'mixed-kinds-in-column-schema-error-at-write',
];

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}

function readIfThere(file) {
  return existsSync(file) ? readFileSync(file) : null;
}

// An input, its expected output file and message, as a case folder holds
// them. A textarea holds text only: an input that is not UTF-8, or holds a
// carriage return, cannot be typed and is refused here.
function caseOf(folder) {
  const input = readFileSync(path.join(folder, 'input'));
  const text = new TextDecoder('utf-8', { fatal: true }).decode(input);
  if (text.includes('\r')) throw new Error(`${folder}: a carriage return cannot be typed`);
  const expected = readIfThere(path.join(folder, 'expected'));
  const stderr = readIfThere(path.join(folder, 'stderr'));
  return {
    name: path.basename(folder),
    text,
    output: expected ? expected.toString('utf8') : '',
    message: stderr ? stderr.toString('utf8').split('\n')[0] : '',
  };
}

// The state of the page once every answer has arrived.
async function settled(page, timeout = 30000) {
  await page.waitForFunction(() => document.getElementById('status').dataset.state === 'done', { timeout });
  return page.evaluate(() => ({
    output: document.getElementById('output-file').textContent,
    message: document.getElementById('message').textContent,
    input: document.getElementById('input').value,
    failedNodes: document.querySelectorAll('#drawing .node.failed').length,
    marks: document.querySelectorAll('#drawing mark').length,
  }));
}

// Puts `text` in the editor as a user would: the tables pasted, then the
// query typed key by key on the empty first line.
async function type(page, text) {
  const lineEnd = text.indexOf('\n');
  const query = lineEnd < 0 ? text : text.slice(0, lineEnd);
  const rest = lineEnd < 0 ? '' : text.slice(lineEnd);
  await page.$eval('#input', (input, tables) => {
    input.value = tables;
    input.focus();
    input.setSelectionRange(0, 0);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, rest);
  await page.keyboard.type(query);
}

// Replaces the whole input at once, as a paste does.
async function paste(page, text) {
  await page.$eval('#input', (input, value) => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

function compare(state, expected, label) {
  check(state.output === expected.output, `${label}: the output file differs:\n${state.output}\nexpected:\n${expected.output}`);
  check(state.message === expected.message, `${label}: message '${state.message}', expected '${expected.message}'`);
}

async function main() {
  rmSync(options.work, { recursive: true, force: true });
  mkdirSync(path.join(options.work, 'downloads'), { recursive: true });
  const browser = await puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${path.join(options.work, 'profile')}`],
  });
  const pageUrl = pathToFileURL(path.resolve(options.page)).href;
  const requests = [];
  const problems = [];
  async function open(url) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = request.url();
      // The page's own file, and the worker's script made in the page.
      if (url.split('#')[0] === pageUrl || url.startsWith('blob:')) {
        request.continue();
      } else {
        requests.push(url);
        request.abort();
      }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') problems.push(`console: ${message.text()}`);
    });
    await page.goto(url);
    return page;
  }

  try {
    const page = await open(pageUrl);
    // The page opens with the join example, answered.
    const join = { text: readFileSync(path.join(options.examples, 'join.txt'), 'utf8'),
      output: readFileSync(path.join(options.examples, 'join.expected'), 'utf8'), message: '' };
    const first = await settled(page);
    check(first.input === join.text, 'the page does not open with the join example');
    compare(first, join, 'the opening example');

    // Every example in the list, and its expected output.
    const examples = await page.$$eval('#example option', (entries) => entries.map((entry) => entry.value));
    const shipped = readdirSync(options.examples).filter((name) => name.endsWith('.txt')).map((name) => name.slice(0, -4));
    check(examples.slice().sort().join() === shipped.sort().join(), `the list holds ${examples}, not every example`);
    for (const name of examples) {
      await page.select('#example', name);
      const expected = { output: readFileSync(path.join(options.examples, `${name}.expected`), 'utf8'), message: '' };
      compare(await settled(page), expected, `example ${name}`);
    }

    // Typed cases: the output file and message of relquery; a failure of the
    // query draws its node failed and marks it under the query.
    for (const name of TYPED_CASES) {
      const expected = caseOf(path.join(options.cases, name));
      await type(page, expected.text);
      const state = await settled(page);
      check(state.input === expected.text, `case ${name}: the editor holds something else`);
      compare(state, expected, `case ${name}`);
      if (name.endsWith('-parse-error') || name.includes('twice-schema-error') || name.includes('type-error')) {
        check(state.failedNodes === 1, `case ${name}: ${state.failedNodes} nodes drawn failed, expected 1`);
        check(state.marks >= 1, `case ${name}: the failing part is not marked under the query`);
      }
    }

    // A query nested 1,000 levels deep; its expected output follows from
    // the output format: the query, an empty line, the input table, the
    // result, each with its rows in order, and a last line end.
    const depth = 1000;
    const nested = 'project('.repeat(depth) + 'T' + ',a)'.repeat(depth);
    await paste(page, `${nested}\nT(a int, b char)\n2,'y'\n1,'x'\n2,'z'\n`);
    compare(await settled(page), { output: `${nested}\n\nT(a int, b char)\n1,'x'\n2,'y'\n2,'z'\n\n(a int)\n1\n2\n\n\n`,
      message: '' }, 'a query nested 1,000 levels');

    // Markup in the input stays text: nothing of it runs or becomes an
    // element, in the tree, the output file or the editor.
    const markup = "<script>window.injected=1</script></textarea><img src=x onerror=\"window.injected=2\">";
    const hostileTable = `H<b>(a int, c<i> char)\n1,'${markup}'\n`;
    await type(page, `H<b>\n${hostileTable}`);
    compare(await settled(page), { output: `H<b>\n\n${hostileTable}\n${hostileTable}\n\n`, message: '' },
      'markup in the input');
    const injected = await page.evaluate(() => ({
      flag: window.injected,
      elements: document.querySelectorAll('#drawing script, #drawing img, #drawing b, #drawing i, #drawing textarea').length,
      textareas: document.querySelectorAll('textarea:not([hidden])').length,
    }));
    check(injected.flag === undefined, `markup of the input ran: window.injected = ${injected.flag}`);
    check(injected.elements === 0, `${injected.elements} elements of the input's markup reached the drawing`);
    check(injected.textareas === 1, 'the input closed the editor and opened other fields');

    // A link holds the input, and opening it restores it.
    const linked = caseOf(path.join(options.cases, 'staff-example'));
    linked.text = linked.text.replace("'alice'", "'alice, née Zoë 表'");
    linked.output = linked.output.replaceAll("'alice'", "'alice, née Zoë 表'");
    await paste(page, linked.text);
    await settled(page);
    await page.click('#copy-link');
    const link = await page.evaluate(() => location.href);
    check(link.startsWith(pageUrl + '#input='), `the link is ${link.slice(0, 80)}`);
    const reopened = await open(link);
    const restored = await settled(reopened);
    check(restored.input === linked.text, 'the link does not restore its input');
    compare(restored, linked, 'the input of a link');
    await reopened.close();

    // The output file downloads byte for byte.
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: path.join(options.work, 'downloads') });
    await page.click('#download');
    const downloaded = path.join(options.work, 'downloads', 'output.txt');
    for (let waited = 0; waited < 100 && !existsSync(downloaded); waited += 1) await new Promise((done) => setTimeout(done, 100));
    check(existsSync(downloaded) && readFileSync(downloaded, 'utf8') === linked.output, 'the downloaded output file differs');

    // The SQL tab shows the query in SQL.
    await page.click('#tab-sql');
    await settled(page);
    const sql = await page.$eval('#sql', (element) => ({ text: element.textContent, visible: element.offsetParent !== null }));
    check(sql.visible && /^\s*(CREATE|--)/m.test(sql.text) && sql.text.includes('SELECT'), `the SQL tab shows: ${sql.text.slice(0, 200)}`);
    await page.click('#tab-tree');

    // A slow query (a product of a billion rows) runs in the worker: the page
    // stays free, and newer input is answered by a new worker.
    const rows = Array.from({ length: 1000 }, (_, index) => `${index}`).join('\n');
    await paste(page, `product(product(A,rename(A,B(b))),rename(A,C(c)))\nA(a int)\n${rows}\n`);
    await new Promise((done) => setTimeout(done, 300));
    const started = Date.now();
    await page.evaluate(() => document.getElementById('status').dataset.state);
    check(Date.now() - started < 500, `the page was busy for ${Date.now() - started} ms while the worker ran`);
    await paste(page, join.text);
    compare(await settled(page, 20000), join, 'the input after a slow one');

    // A paste of 10 MB: ten-digit numbers and texts, in order and distinct,
    // so the output is the input table twice.
    const big = await page.evaluate(() => {
      const lines = [];
      let size = 0;
      for (let index = 0; size < 10 * 1024 * 1024; index += 1) {
        const line = `${1000000000 + index},'row ${index} of the large input'`;
        lines.push(line);
        size += line.length + 1;
      }
      const table = `T(n int, s char)\n${lines.join('\n')}\n`;
      const input = document.getElementById('input');
      input.value = `T\n${table}`;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return { table, size: input.value.length };
    });
    const large = await settled(page, 120000);
    if (large.message === '') {
      check(large.output === `T\n\n${big.table}\n${big.table}\n\n`, 'the output of the 10 MB paste differs');
    } else {
      check(large.message === 'Out of memory', `the 10 MB paste failed with '${large.message}'`);
    }
    console.log(`10 MB paste (${big.size} characters): ${large.message || 'answered'}`);

    await page.screenshot({ path: path.join(options.work, 'page.png') });
  } finally {
    await browser.close();
  }

  check(requests.length === 0, `the page made network requests: ${requests.join(', ')}`);
  check(problems.length === 0, `the page reported problems:\n${problems.join('\n')}`);
  if (failures.length > 0) {
    console.error(failures.join('\n\n'));
    process.exit(1);
  }
  console.log('the page passed every check');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
