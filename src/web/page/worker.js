// The page's Web Worker: runs after the engine's own script (the factory
// createRelqueryEngine), answers one input at a time and posts the answer
// back. The page starts a new worker when an answer takes too long.
'use strict';

// Where the input file lies in the engine's in-memory file system; the
// engine reads it from there (web/engine.cpp).
const INPUT_PATH = '/input.txt';
// The parts of an answer, numbered as relqueryPart numbers them.
const Part = { OUTPUT_FILE: 0, MESSAGE: 1, DRAWING: 2, SQL: 3, STYLE: 4 };

const decoder = new TextDecoder();
let engine = null;

// A part's bytes, copied out of the engine's memory. Addresses and sizes
// come back as signed 32-bit numbers: `>>> 0` reads them unsigned, as memory
// can pass 2 GiB.
function bytesOf(part) {
  const at = engine._relqueryPart(part) >>> 0;
  const size = engine._relqueryPartSize(part) >>> 0;
  return engine.HEAPU8.slice(at, at + size);
}

function textOf(part) {
  return decoder.decode(bytesOf(part));
}

// The engine compiles at once, so it may be ready before the factory
// returns: the module comes from the callback, as `this`.
const ready = new Promise((resolve) => {
  createRelqueryEngine({
    onRuntimeInitialized() {
      resolve(this);
    },
  });
}).then((module) => {
  engine = module;
  postMessage({ style: textOf(Part.STYLE) });
});

// Two kinds of message: an input to answer ({ id, input }), whose file then
// stays for the SQL, and a request for the SQL of the last input ({ id, sql }),
// which the page sends only when its tab is shown.
self.onmessage = async (event) => {
  await ready;
  const { id, input } = event.data;
  try {
    if (event.data.sql) {
      const sqlTranslated = engine._relquerySql() !== 0;
      postMessage({ id, sql: textOf(Part.SQL), sqlTranslated });
      return;
    }
    engine.FS.writeFile(INPUT_PATH, input);
    engine._relqueryAnswer();
    const outputFile = bytesOf(Part.OUTPUT_FILE);
    postMessage({
      id,
      outputFile,
      message: textOf(Part.MESSAGE),
      drawing: textOf(Part.DRAWING),
    }, [outputFile.buffer]);
  } catch (error) {
    // The engine stopped (it cannot go on after that): the page says so and
    // starts another.
    postMessage({ id, failed: String(error && error.message ? error.message : error) });
  }
};
