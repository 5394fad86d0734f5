// The page: the editor, the answer as it comes from the engine's worker, the
// link that holds the input, the examples and the buttons. Every text that
// comes from the input is set as text; only the engine's drawing, whose
// texts the engine escapes, is set as markup.
'use strict';
(() => {
  // Typing waits this long for the next key before the input is answered.
  const PAUSE_MS = 40;
  // An answer that takes longer than this once newer input waits is given
  // up: its worker is stopped and a new one answers the newer input.
  const PATIENCE_MS = 1000;
  const LINK_PREFIX = '#input=';

  const $ = (id) => document.getElementById(id);
  const input = $('input');
  const status = $('status');
  const message = $('message');
  const drawing = $('drawing');
  const outputFile = $('output-file');
  const sql = $('sql');
  const notice = $('notice');
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The worker runs the engine's script followed by its own, from a Blob:
  // a page opened from a file may not start a worker from a script's URL.
  const workerUrl = URL.createObjectURL(new Blob(
    [$('engine-source').textContent, '\n', $('worker-source').textContent], { type: 'text/javascript' }));

  let worker = null;
  let running = null; // { id } of the answer (or the SQL) under way
  let waiting = null; // the newest input, while an answer is under way
  let patience = null;
  let pauseTimer = null;
  let nextId = 1;
  let answers = 0;
  let finishes = 0;
  let lastInputAt = 0;
  let lastOutput = new Uint8Array(0);
  // The answer shown (0: none) and the one whose SQL #sql holds. The SQL is
  // made only while its tab is shown: it costs as much as the rest.
  let shownId = 0;
  let sqlOfId = 0;

  function setStatus(state, text) {
    status.dataset.state = state;
    status.textContent = text;
  }

  function startWorker() {
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => receive(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      fail(running, 'The engine could not start: ' + (event.message || 'unknown error'));
    };
  }

  function restartWorker() {
    worker.terminate();
    running = null;
    // The new worker has no input: the SQL of the one shown cannot be made.
    shownId = 0;
    startWorker();
  }

  // Sends `bytes` (the input file) to the worker, or keeps them until the
  // answer under way arrives.
  function submit(bytes) {
    if (running) {
      waiting = bytes;
      if (!patience) patience = setTimeout(giveUp, PATIENCE_MS);
      return;
    }
    running = { id: nextId++ };
    setStatus('busy', 'Evaluating');
    worker.postMessage({ id: running.id, input: bytes }, [bytes.buffer]);
  }

  // Asks the worker, if free, for the SQL of the answer shown, when the SQL
  // tab is shown and no newer input waits.
  function requestSql() {
    if (running || waiting || pauseTimer !== null || !shownId || sqlOfId === shownId) return;
    if ($('panel-sql').hidden) return;
    running = { id: shownId, sql: true };
    setStatus('busy', 'Writing SQL');
    worker.postMessage({ id: shownId, sql: true });
  }

  function giveUp() {
    patience = null;
    if (!running || !waiting) return;
    restartWorker();
    const bytes = waiting;
    waiting = null;
    submit(bytes);
  }

  function receive(data) {
    if (data.style !== undefined) {
      $('drawing-style').textContent = data.style;
      return;
    }
    if (!running || data.id !== running.id) return;
    if (data.failed !== undefined) {
      fail(running, 'The engine stopped: ' + data.failed);
      restartWorker();
    } else if (data.sql !== undefined) {
      running = null;
      showSql(data);
    } else {
      running = null;
      show(data);
    }
    if (patience) {
      clearTimeout(patience);
      patience = null;
    }
    if (waiting) {
      const bytes = waiting;
      waiting = null;
      submit(bytes);
    } else {
      requestSql();
    }
  }

  function fail(job, text) {
    if (!job) return;
    running = null;
    shownId = 0;
    sqlOfId = 0;
    message.textContent = text;
    drawing.textContent = '';
    outputFile.textContent = '';
    sql.textContent = '';
    lastOutput = new Uint8Array(0);
    finish(true);
  }

  function show(answer) {
    lastOutput = answer.outputFile;
    outputFile.textContent = decoder.decode(answer.outputFile);
    message.textContent = answer.message;
    drawing.innerHTML = answer.drawing;
    shownId = answer.id;
    sql.textContent = '';
    delete sql.dataset.translated;
    finish(true);
  }

  function showSql(answer) {
    if (answer.id !== shownId) return;
    sqlOfId = answer.id;
    sql.textContent = answer.sql;
    sql.dataset.translated = String(answer.sqlTranslated);
    finish(false);
  }

  // Once the answer (or its SQL) is drawn (after the next frame), the status
  // says so: "done" when nothing newer is on its way. It also tells scripts
  // how many answers came and how long the last one took from the last key.
  function finish(isAnswer) {
    if (isAnswer) answers += 1;
    const answer = answers;
    const finishing = ++finishes;
    requestAnimationFrame(() => setTimeout(() => {
      if (isAnswer && answer === answers) {
        status.dataset.answers = String(answer);
        status.dataset.elapsedMs = (performance.now() - lastInputAt).toFixed(1);
      }
      if (finishing !== finishes) return;
      const pending = pauseTimer !== null || running !== null || waiting !== null;
      setStatus(pending ? 'busy' : 'done', message.textContent ? 'Failed' : 'Evaluated');
    }, 0));
  }

  function inputChanged() {
    lastInputAt = performance.now();
    setStatus('busy', 'Evaluating');
    clearTimeout(pauseTimer);
    pauseTimer = setTimeout(() => {
      pauseTimer = null;
      submit(encoder.encode(input.value));
    }, PAUSE_MS);
  }

  // The link: the input's UTF-8 bytes in base64url, after LINK_PREFIX.
  function linkFor(text) {
    const bytes = encoder.encode(text);
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    }
    return LINK_PREFIX + btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The input a link's fragment holds, or null.
  function inputOfLink(fragment) {
    if (!fragment.startsWith(LINK_PREFIX)) return null;
    try {
      const binary = atob(fragment.slice(LINK_PREFIX.length).replace(/-/g, '+').replace(/_/g, '/'));
      const bytes = new Uint8Array(binary.length);
      for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
      return decoder.decode(bytes);
    } catch (error) {
      return null;
    }
  }

  function say(text) {
    notice.textContent = text;
    setTimeout(() => { if (notice.textContent === text) notice.textContent = ''; }, 4000);
  }

  async function copy(text, what) {
    try {
      await navigator.clipboard.writeText(text);
      say(what + ' copied.');
    } catch (error) {
      // Without the clipboard (some browsers refuse it to a page opened
      // from a file), the text is selected for the user to copy.
      const field = document.createElement('textarea');
      field.value = text;
      document.body.appendChild(field);
      field.select();
      const copied = document.execCommand('copy');
      field.remove();
      say(copied ? what + ' copied.' : 'Copying is not allowed here.');
    }
  }

  function load(text) {
    input.value = text;
    inputChanged();
  }

  function selectTab(tab) {
    for (const other of document.querySelectorAll('[role="tab"]')) {
      const chosen = other === tab;
      other.setAttribute('aria-selected', String(chosen));
      $(other.getAttribute('aria-controls')).hidden = !chosen;
    }
    requestSql();
  }

  input.addEventListener('input', inputChanged);
  $('example').addEventListener('change', (event) => load($('example-' + event.target.value).value));
  $('copy-link').addEventListener('click', () => {
    const fragment = linkFor(input.value);
    history.replaceState(null, '', fragment);
    copy(location.href, 'Link');
  });
  $('copy-sql').addEventListener('click', () => {
    if (sqlOfId === 0 || sqlOfId !== shownId) {
      say('The SQL is not ready yet.');
      return;
    }
    copy(sql.textContent, 'SQL');
  });
  $('download').addEventListener('click', () => {
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(new Blob([lastOutput], { type: 'text/plain' }));
    anchor.download = 'output.txt';
    anchor.click();
    setTimeout(() => URL.revokeObjectURL(anchor.href), 0);
  });
  for (const tab of document.querySelectorAll('[role="tab"]')) {
    tab.addEventListener('click', () => selectTab(tab));
  }
  window.addEventListener('hashchange', () => {
    const linked = inputOfLink(location.hash);
    if (linked !== null && linked !== input.value) load(linked);
  });

  startWorker();
  const linked = inputOfLink(location.hash);
  load(linked !== null ? linked : $('example-' + $('example').value).value);
})();
