// Runs a batch of SQL scripts on DuckDB (the Node package locked in
// tests/node) for the SQL check: node duckdb_runner.mjs BATCH ANSWERS.
// BATCH holds each script as its length in bytes, a line end, and its bytes.
// ANSWERS gets, for each script in order, either "error" and one field (the
// message), or "ok COLUMNS ROWS" and that many fields: the column names, then
// the rows formatted as relquery writes rows (numbers in decimal, texts
// between single quotes, values joined by commas). A field is its length in
// bytes, a line end, and its bytes. Every script runs in a transaction that
// is rolled back, so each starts from an empty database.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../node/package.json', import.meta.url));
const { DuckDBInstance } = require('@duckdb/node-api');

function readBatch(path) {
  const bytes = readFileSync(path);
  const scripts = [];
  let position = 0;
  while (position < bytes.length) {
    const lineEnd = bytes.indexOf(10, position);
    const length = Number(bytes.subarray(position, lineEnd).toString('ascii'));
    scripts.push(bytes.subarray(lineEnd + 1, lineEnd + 1 + length).toString('utf8'));
    position = lineEnd + 1 + length;
  }
  return scripts;
}

function field(text) {
  const bytes = Buffer.from(text, 'utf8');
  return Buffer.concat([Buffer.from(`${bytes.length}\n`, 'ascii'), bytes]);
}

function cell(value) {
  if (typeof value === 'bigint' || typeof value === 'number') return value.toString();
  if (typeof value === 'string') return `'${value}'`;
  return `<${value === null ? 'NULL' : typeof value}>`;
}

async function answer(connection, script) {
  await connection.run('BEGIN TRANSACTION');
  try {
    const result = await connection.run(script);
    const rows = await result.getRowsJS();
    const names = result.columnNames();
    return [Buffer.from(`ok ${names.length} ${rows.length}\n`, 'ascii'), ...names.map(field),
            ...rows.map((row) => field(row.map(cell).join(',')))];
  } catch (error) {
    return [Buffer.from('error ', 'ascii'), field(String(error.message))];
  } finally {
    // A failed statement leaves the transaction aborted, which ROLLBACK ends.
    await connection.run('ROLLBACK');
  }
}

const [batchPath, answersPath] = process.argv.slice(2);
// One thread: the scripts are small, and the check shares the machine.
const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await instance.connect();
const parts = [];
for (const script of readBatch(batchPath)) parts.push(...await answer(connection, script));
writeFileSync(answersPath, Buffer.concat(parts));
