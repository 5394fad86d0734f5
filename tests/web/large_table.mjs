// relquery for Node (WebAssembly, whose sizes and offsets are 32 bits wide)
// on a table of three million rows: it must give the very bytes the output
// format demands (memory is ample: "Out of memory" fails too). The rows come
// in a scrambled order and every one is distinct, so the expected output
// follows from the format alone: the query line, an empty line, the table
// with its rows in ascending order, the projection onto the texts with its
// rows in byte order, and a last line end.
//
// node large_table.mjs --relquery relquery.js --work DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const options = {};
for (let at = 2; at + 1 < process.argv.length; at += 2) options[process.argv[at].replace(/^--/, '')] = process.argv[at + 1];

const ROWS = 3_000_000;
// 1,000,003 is prime and does not divide ROWS, so it walks every row once.
const STEP = 1_000_003;
const query = 'project(T,b)';

rmSync(options.work, { recursive: true, force: true });
mkdirSync(options.work, { recursive: true });
const inputPath = path.join(options.work, 'input.txt');
const outputPath = path.join(options.work, 'output.txt');

const lines = new Array(ROWS);
for (let index = 0, value = 0; index < ROWS; index += 1, value = (value + STEP) % ROWS) {
  lines[index] = `${value},'r${value}'`;
}
writeFileSync(inputPath, `${query}\nT(a int, b char)\n${lines.join('\n')}\n`);

const numbers = Array.from({ length: ROWS }, (_, value) => `${value},'r${value}'`);
// The texts hold ASCII only, so JavaScript's order of code units is byte order.
const texts = Array.from({ length: ROWS }, (_, value) => `'r${value}'`).sort();
const expected = `${query}\n\nT(a int, b char)\n${numbers.join('\n')}\n\n(b char)\n${texts.join('\n')}\n\n\n`;

let message = '';
try {
  execFileSync(process.execPath, [options.relquery, inputPath, outputPath], { stdio: ['ignore', 'ignore', 'pipe'] });
} catch (error) {
  message = String(error.stderr).split('\n')[0];
}
if (message !== '') {
  console.error(`${ROWS} rows: failed with '${message}'`);
  process.exit(1);
} else if (readFileSync(outputPath, 'utf8') !== expected) {
  console.error(`${ROWS} rows: the output file differs from the expected one`);
  process.exit(1);
} else {
  console.log(`${ROWS} rows: the expected output`);
}
rmSync(options.work, { recursive: true, force: true });
