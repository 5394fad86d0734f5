// relquery-explain's page laid out by headless Chromium, driven through
// puppeteer-core:
//   - the join example: five boxes on four levels, side by side where they
//     share a level, none overlapping;
//   - a wide tree (a query of 319 characters): after scrolling the tree to
//     its left edge, every box lies inside the scrolling area and at x >= 0,
//     so each can be scrolled to;
//   - a tree of 41 levels failing at level 40: the failing box is drawn,
//     red, and can be scrolled into view, below a box that sums up the
//     levels left out.
//
//   node page_layout.mjs --explain BIN --chromium BIN --examples DIR --work DIR
//                        [--screenshot PNG]
//
// --screenshot saves a picture of the wide tree's page. Exits with 1 and a
// message on the first check that fails.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(new URL("../node/package.json", import.meta.url));

function fail(message) {
  console.error(`page_layout: ${message}`);
  process.exit(1);
}

function options() {
  const given = {};
  const words = process.argv.slice(2);
  for (let index = 0; index < words.length; index += 2) {
    if (!words[index].startsWith("--") || index + 1 >= words.length) fail(`bad arguments: ${words.join(" ")}`);
    given[words[index].slice(2)] = words[index + 1];
  }
  for (const name of ["explain", "chromium", "examples", "work"]) {
    if (!given[name]) fail(`--${name} is missing`);
  }
  return given;
}

const WIDE_QUERY =
  "union(union(project(product(Staff,Dept),name,dname),project(product(Former,rename(Dept,Dept(dno,dname)))," +
  "name,dname)),union(project(select(product(Staff,Dept),AND(EQ(dept,dno),AND(GT(id,1),NEQ(name,'zedd'))))," +
  "name,dname),project(select(product(Former,rename(Dept,D(dno,dname))),AND(EQ(dept,dno),LT(id,9))),name,dname)))";

// 39 selects over a union whose right operand names no table: the union
// fails at level 40, its operands stand at level 41.
function deepQuery() {
  let query = "union(T,X)";
  for (let level = 0; level < 39; ++level) query = `select(${query},GT(a,0))`;
  return query;
}

// Writes the page for `input` and returns its path.
function page(settings, name, input) {
  const inputPath = path.join(settings.work, `${name}.txt`);
  const pagePath = path.join(settings.work, `${name}.html`);
  writeFileSync(inputPath, input);
  try {
    execFileSync(settings.explain, ["--html", pagePath, inputPath], { stdio: ["ignore", "ignore", "pipe"] });
  } catch (error) {
    // A failing query exits with 1 and still writes its page.
    if (error.status !== 1) fail(`relquery-explain on ${name} exited with ${error.status}: ${error.stderr}`);
  }
  return pagePath;
}

// The node boxes of the page, with where each lies, and the tree's
// scrolling box, once that has been scrolled to its left edge.
async function layout(browserPage) {
  return browserPage.evaluate(() => {
    const tree = document.querySelector(".tree");
    tree.scrollLeft = 0;
    const area = tree.getBoundingClientRect();
    const boxes = [...tree.querySelectorAll(".node")].map((box) => {
      const rect = box.getBoundingClientRect();
      return {
        id: box.id, classes: box.className, left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom,
        border: getComputedStyle(box).borderTopColor, fill: getComputedStyle(box).backgroundColor,
      };
    });
    return {
      boxes,
      area: { left: area.left, scrollWidth: tree.scrollWidth, clientWidth: tree.clientWidth },
    };
  });
}

// Groups boxes into levels: boxes whose vertical extents overlap share one.
function levels(boxes) {
  const found = [];
  for (const box of [...boxes].sort((first, second) => first.top - second.top)) {
    const last = found[found.length - 1];
    if (last && box.top < last.bottom) {
      last.boxes.push(box);
      last.bottom = Math.max(last.bottom, box.bottom);
    } else {
      found.push({ boxes: [box], bottom: box.bottom });
    }
  }
  return found;
}

async function checkJoin(browser, settings) {
  const input = readFileSync(path.join(settings.examples, "join.txt"), "utf8");
  const browserPage = await browser.newPage();
  await browserPage.goto(`file://${page(settings, "join", input)}`);
  const { boxes } = await layout(browserPage);
  if (boxes.length !== 5) fail(`join: ${boxes.length} boxes, expected 5`);
  const rows = levels(boxes);
  if (rows.length !== 4) fail(`join: the boxes stand on ${rows.length} levels, expected 4`);
  for (const row of rows) {
    const spans = row.boxes.map((box) => [box.left, box.right]).sort((first, second) => first[0] - second[0]);
    for (let index = 1; index < spans.length; ++index) {
      if (spans[index][0] < spans[index - 1][1]) fail(`join: boxes on one level overlap: ${JSON.stringify(spans)}`);
    }
  }
  if (boxes.some((box) => box.right - box.left < 50 || box.bottom - box.top < 20)) {
    fail(`join: a box is drawn too small to read: ${JSON.stringify(boxes)}`);
  }
  // The style applies: evaluated boxes are filled light blue.
  if (boxes.some((box) => box.fill !== "rgb(227, 238, 252)")) fail(`join: a box is not filled: ${boxes[0].fill}`);
  await browserPage.close();
}

async function checkWide(browser, settings) {
  const tables = readFileSync(path.join(settings.examples, "join.txt"), "utf8").split("\n").slice(1).join("\n");
  const browserPage = await browser.newPage();
  await browserPage.goto(`file://${page(settings, "wide", `${WIDE_QUERY}\n${tables}`)}`);
  const { boxes, area } = await layout(browserPage);
  if (area.scrollWidth <= area.clientWidth) {
    fail(`wide: the tree (${area.scrollWidth} px) fits the page (${area.clientWidth} px), so nothing is checked`);
  }
  if (boxes.length !== 23) fail(`wide: ${boxes.length} boxes, expected 23`);
  const outside = boxes.filter((box) => box.left < 0 || box.left < area.left - 0.5 ||
                                        box.right > area.left + area.scrollWidth + 0.5);
  if (outside.length > 0) {
    fail(`wide: ${outside.length} boxes lie outside the scrolling area [${area.left}, ` +
         `${area.left + area.scrollWidth}]: ` + outside.map((box) => `${box.id} at ${box.left}..${box.right}`).join(", "));
  }
  if (settings.screenshot) {
    // Wide enough for the whole tree, so that the picture shows all of it.
    await browserPage.setViewport({ width: Math.ceil(area.left * 2 + area.scrollWidth), height: 800 });
    await browserPage.screenshot({ path: settings.screenshot, fullPage: true });
  }
  await browserPage.close();
}

async function checkDeepFailure(browser, settings) {
  const browserPage = await browser.newPage();
  await browserPage.goto(`file://${page(settings, "deep", `${deepQuery()}\nT(a int)\n1\n`)}`);
  const { boxes } = await layout(browserPage);
  const failed = boxes.filter((box) => box.classes.split(" ").includes("failed"));
  // Nodes in pre-order: 39 selects (0 to 38), the union (39), T and X.
  if (failed.length !== 1 || failed[0].id !== "node-39") {
    fail(`deep: the failing union (node-39) is not the one failed box: ${JSON.stringify(failed)}`);
  }
  if (failed[0].border !== "rgb(198, 40, 40)") fail(`deep: the failing box is not marked red: ${failed[0].border}`);
  const summed = await browserPage.$$eval(".tree .node.more", (found) => found.map((box) => box.textContent));
  if (!summed.some((text) => /^\d+ more nodes? on \d+ levels?/.test(text))) {
    fail(`deep: no box sums up the levels above the failing node: ${JSON.stringify(summed)}`);
  }
  // Scrolled to, the failing box is the element the page shows at its centre.
  const reachable = await browserPage.$eval("#node-39", (box) => {
    box.scrollIntoView({ block: "center", inline: "center" });
    const rect = box.getBoundingClientRect();
    const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + Math.min(rect.height / 2, 20));
    return hit !== null && box.contains(hit);
  });
  if (!reachable) fail("deep: the failing box cannot be scrolled into view");
  for (const operand of ["node-40", "node-41"]) {
    if (!boxes.some((box) => box.id === operand)) fail(`deep: the failing node's operand ${operand} is not drawn`);
  }
  await browserPage.close();
}

async function main() {
  const settings = options();
  let puppeteer;
  try {
    puppeteer = require("puppeteer-core");
  } catch {
    fail("puppeteer-core is not installed: run npm ci --prefix tests/node");
  }
  rmSync(settings.work, { recursive: true, force: true });
  mkdirSync(settings.work, { recursive: true });
  settings.work = path.resolve(settings.work);
  const browser = await puppeteer.launch({
    executablePath: settings.chromium,
    headless: true,
    defaultViewport: { width: 1000, height: 800 },
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run", `--user-data-dir=${path.join(settings.work, "profile")}`],
  });
  try {
    await checkJoin(browser, settings);
    await checkWide(browser, settings);
    await checkDeepFailure(browser, settings);
  } finally {
    await browser.close();
  }
  console.log("page_layout: the join, wide and deep pages are laid out as expected");
}

main().catch((error) => fail(error.stack || String(error)));
