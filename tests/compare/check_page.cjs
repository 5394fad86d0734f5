// Renders the page of relquery-explain --against in headless Chromium (the
// system's, never a downloaded one) and checks its layout: the query and the
// reference side by side (the same top, the left one ending where the right
// one begins, both inside the window), each with one tree whose boxes lie
// inside its side, and every row named on the command line marked and shown.
//
//   node check_page.cjs CHROMIUM EXPLAIN REFERENCE INPUT WORK_DIR ROW...
'use strict';

const path = require('path');
const fs = require('fs');
const { execFileSync } = require('child_process');
const puppeteer = require(path.join(__dirname, '..', 'node', 'node_modules', 'puppeteer-core'));

function fail(message) {
  console.log(`check_page: ${message}`);
  process.exit(1);
}

async function main() {
  const [chromium, explain, reference, input, work, ...rows] = process.argv.slice(2);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const page = path.join(work, 'page.html');
  try {
    execFileSync(explain, ['--against', reference, '--html', page, input], { stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 1) fail(`relquery-explain exited with ${error.status}`);
  }
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${path.join(work, 'profile')}`],
  });
  try {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 1400, height: 900 });
    await tab.goto(`file://${path.resolve(page)}`);
    const layout = await tab.evaluate(() => {
      const box = (element) => {
        const rect = element.getBoundingClientRect();
        return { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom };
      };
      return {
        width: document.documentElement.clientWidth,
        sides: [...document.querySelectorAll('.side')].map((side) => ({
          box: box(side),
          trees: side.querySelectorAll('.tree').length,
          nodes: [...side.querySelectorAll('.node')].map(box),
        })),
        marks: [...document.querySelectorAll('mark')].map((mark) => ({ text: mark.textContent, box: box(mark) })),
      };
    });
    if (layout.sides.length !== 2) fail(`${layout.sides.length} sides, expected two`);
    const [left, right] = layout.sides;
    if (Math.abs(left.box.top - right.box.top) > 1) fail('the two sides do not start at the same height');
    if (left.box.right > right.box.left) fail('the two sides overlap');
    if (left.box.left < 0 || right.box.right > layout.width) fail('a side lies outside the window');
    for (const side of layout.sides) {
      if (side.trees !== 1) fail(`a side holds ${side.trees} trees`);
      if (side.nodes.length === 0) fail('a side draws no node box');
      for (const node of side.nodes) {
        if (node.left < side.box.left - 1 || node.right > side.box.right + 1) fail('a node box leaves its side');
      }
    }
    for (const row of rows) {
      const shown = layout.marks.filter((mark) => mark.text === row && mark.box.right > mark.box.left);
      if (shown.length === 0) fail(`the row ${row} is not marked`);
    }
    console.log(`check_page: two sides of ${left.nodes.length} and ${right.nodes.length} boxes, ` +
      `${layout.marks.length} marked rows`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => fail(error.stack || String(error)));
