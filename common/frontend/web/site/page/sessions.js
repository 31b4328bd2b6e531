// A session: one run of the program, with its files in memory. The C++ half
// (common/frontend/web/page_frontend.cpp) hands over the screen at every wait and sleeps until a
// key comes, so an idle page runs nothing. A session is its keys, its load file and its settings
// (--load-at, --trace); they are kept in the browser as it goes (store.js) and replayed on a
// resume, the replay taking no pauses, as the scripted keyboard natively.
//
// The program runs on the page's thread, where a key reaches the screen in the frame it is typed
// in, unless the session's load is large: then each keep computes and writes a band of many
// thousand points (seconds for a million), and the program runs in a worker of its own
// (program_worker.js) so that the page never waits for it.

// The page's own files, in a folder of their own: a file the user opens lies in the working
// folder under its own name, which none of these can be.
const kOwn = "/page/";
// Work in one task of the page before it lets the browser in (a replay's pauses are skipped).
const kSliceMs = 25;
// A load file from this size on runs its session in a worker. About 8,000 points: a keep's band
// takes some 15 us a point in the page, so a smaller load keeps every task well under 200 ms.
export const kWorkerLoadBytes = 256 * 1024;

let sessionCount = 0;

// An instance of the program, made (compiled, instantiated, its runtime set up) before its
// session is known, so that the page's first session does not wait for both the browser's
// storage and the program one after the other. `adopt` gives it its session.
export function prepareModule(page) {
  let session = null;
  const early = [];
  const forward = (name) => (...args) => session.handlers[name](...args);
  const handlers = {};
  for (const name of ["start", "show", "wait", "takeKey", "said", "printed", "published", "finish"]) {
    handlers[name] = forward(name);
  }
  const module = page.factory.then((make) =>
    make({
      noInitialRun: true,
      radiocalc: handlers,
      print: () => {},
      printErr: (line) => (session ? session.errors.push(line) : early.push(line)),
      onExit: (status) => session.ended(status),
      onAbort: (what) => {
        session.errors.push(page.program + ": internal error: " + what);
        session.ended(70);
      },
      locateFile: (path) => path,
      instantiateWasm(imports, receive) {
        page.compiled
          .then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)));
        return {};
      },
    })
  );
  return {
    module,
    adopt(s) {
      session = s;
      s.errors.push(...early);
    },
  };
}

// `from`: {keys (bytes) or null, load ({name, bytes}) or null, loadAt, trace, id (a kept
// session's, when resumed)}. `page`: the parts of the page the session shows itself in.
export function runSession(page, from) {
  const core = sessionCore(page, from);
  if (from.load && from.load.bytes.length >= kWorkerLoadBytes) runInWorker(page, core);
  else runInPage(page, core);
  return core.session;
}

// What a session is wherever its program runs: its names, its entry in the store and its
// keeping, its end, and the program's arguments. The runner gives the session its keyboard and
// files.
function sessionCore(page, from) {
  const program = page.program;
  const names = {
    printer: kOwn + program + ".prn",
    keys: kOwn + program + ".keys",
    network: kOwn + program + ".s1p",
    sweep: kOwn + program + "-sweep.s1p",
    twoPort: kOwn + program + ".s2p",
    pdf: (paper) => kOwn + program + "-" + paper + ".pdf",
  };
  const id = from.id || Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 10) +
    "-" + ++sessionCount;
  const session = {
    id, program, names, from,
    dead: false, ended: false, shown: false, typed: 0,
    replaying: !!(from.keys && from.keys.length),
    notes: [], // what the program says before its first screen
  };
  const errors = [];
  const entry = {
    id, format: 1, program, started: Date.now(), updated: Date.now(),
    keys: from.keys || new Uint8Array(0),
    loadName: from.load ? from.load.name : null,
    loadAt: from.loadAt || "", trace: !!from.trace,
  };
  let begun = null;
  let release = () => {};
  let keysSaved = -1;
  let saving = false;
  let latest = null; // () => the keys log's size and bytes, from the runner

  // The session is kept from its first key on (a replayed one at once): its entry, and its load
  // once.
  function begin() {
    if (!begun) begun = page.store.begin(Object.assign({}, entry), from.load ? from.load.bytes : null);
    return begun;
  }

  // The keys log stored whenever it has grown, one write at a time.
  function keep() {
    if (session.replaying || session.dead || saving || !latest) return;
    const log = latest();
    if (!log || log.size === keysSaved || (log.size === 0 && !begun)) return;
    keysSaved = log.size;
    entry.keys = log.bytes();
    entry.updated = Date.now();
    saving = true;
    const first = !begun;
    begin().then(() => (first ? null : page.store.keys(entry))).then(() => {
      saving = false;
      if (!session.dead && !session.ended) keep();
    });
  }

  // The first screen makes the session the page's; every screen keeps its keys.
  function shown() {
    if (!session.shown) {
      session.shown = true;
      release = page.store.hold(id);
      if (entry.keys.length) begin();
      page.activate(session);
    }
  }

  function ended(status) {
    if (session.ended) return false;
    session.ended = true;
    release();
    const words = errors.join("\n");
    if (!session.shown) {
      page.refused(session, words || program + " did not start (status " + status + ")");
      return true;
    }
    if (session.dead) return true;
    (begun || Promise.resolve()).then(() => page.store.drop(id));
    page.ended(session, status, words);
    return true;
  }

  const args = ["--printer", names.printer, "--keys-log", names.keys];
  if (from.keys) args.push("--keys", names.keys);
  if (page.hasLoad) {
    if (from.load) {
      args.push("--load", from.load.name);
      if (from.loadAt) args.push("--load-at", from.loadAt);
      args.push("--sweep", names.sweep);
      if (from.trace) args.push("--trace");
    }
    args.push("--touchstone", names.network, "--network", names.twoPort);
  }
  // The files the program starts with, in its working folder (and the page's own folder).
  const files = [];
  if (from.keys) files.push({ name: names.keys, bytes: from.keys });
  if (from.load) files.push({ name: from.load.name, bytes: from.load.bytes });

  return {
    session, names, errors, args, files,
    folders: [kOwn, "/session"], cwd: "/session",
    keep, shown, ended,
    keysLog: (given) => (latest = given),
    discard() {
      session.dead = true;
      release();
    },
  };
}

// The program on the page's thread, in the module made beforehand when there is one.
function runInPage(page, core) {
  const { session, names, errors } = core;
  session.where = "page";
  session.module = null;
  session.sleeper = null;
  let inputEnded = false;
  const keys = [];
  let next = 0;
  let dumpsAsked = false;
  const dumpsDone = new Set();

  Object.defineProperty(session, "sleeping", { get: () => !!session.sleeper });
  Object.defineProperty(session, "memory", {
    get: () => (session.module ? session.module.HEAPU8.length : 0),
  });
  session.type = (codes) => {
    if (session.ended || session.dead) return;
    for (const c of codes) keys.push(c);
    session.typed += codes.length;
    if (session.sleeper && (next < keys.length || inputEnded)) {
      const wake = session.sleeper;
      session.sleeper = null;
      sliceStart = performance.now();
      wake(keys.length - next);
    }
  };
  // Ends the keyboard, as the end of a keys file natively: the program ends as it does then.
  session.endInput = () => {
    if (session.ended || session.dead) return;
    inputEnded = true;
    session.type([]);
  };
  session.printScreen = () => {
    dumpsAsked = true;
    session.type([session.printKey]);
  };
  const readFile = (name) => {
    try {
      return session.module.FS.readFile(name);
    } catch (e) {
      return null;
    }
  };
  // One of the session's files, as its bytes (null when there is none).
  session.file = (name) => Promise.resolve(session.module ? readFile(name) : null);
  // The keys typed so far: the keys log, which holds the replayed keys and then the new ones.
  session.keys = () => (session.module && readFile(names.keys)) || core.session.from.keys ||
    new Uint8Array(0);
  session.discard = core.discard;
  core.keysLog(() => {
    if (!session.module) return null;
    let size;
    try {
      size = session.module.FS.stat(names.keys).size;
    } catch (e) {
      return null;
    }
    return { size, bytes: () => session.module.FS.readFile(names.keys) };
  });

  function deliverDumps() {
    dumpsAsked = false;
    const FS = session.module.FS;
    for (const name of FS.readdir(".")) {
      if (!/-screen-\d+\.png$/.test(name) || dumpsDone.has(name)) continue;
      dumpsDone.add(name);
      page.dumped(name, FS.readFile(name));
    }
  }

  // The messages come after the last screen: wait until the program has written them.
  const ended = (status) => setTimeout(() => core.ended(status), 0);

  // A pause's or a replay's wake: at once while the slice lasts, else in a task of its own.
  let sliceStart = 0;
  const channel = new MessageChannel();
  let pending = null;
  channel.port1.onmessage = () => {
    const wake = pending;
    pending = null;
    sliceStart = performance.now();
    if (wake && !session.dead) wake(keys.length - next);
  };
  function soon(wake) {
    if (performance.now() - sliceStart < kSliceMs) {
      wake(keys.length - next);
    } else {
      pending = wake;
      channel.port2.postMessage(0);
    }
  }

  const handlers = {
    start(glyphsAt, count, printKey, measures) {
      session.printKey = printKey;
      session.measures = measures;
      page.started(session, measures, session.module.HEAPU8.subarray(glyphsAt, glyphsAt + count * 8));
    },
    show(cellsAt, bitmapAt, graphics, row, col, cursorShown, text) {
      if (session.dead) return;
      core.shown();
      page.show(session, session.module.HEAPU8, cellsAt, bitmapAt, graphics, row, col, cursorShown, text);
      core.keep();
      if (dumpsAsked) deliverDumps();
    },
    wait(ms, wake) {
      if (session.dead) return; // never woken: the old session is let go
      if (ms === -1) {
        if (session.replaying) {
          // The replayed keys are all taken: from here on the keys are typed.
          session.replaying = false;
          core.keep();
        }
        if (next < keys.length || inputEnded) wake(keys.length - next);
        else session.sleeper = wake;
      } else if (session.replaying) {
        soon(wake);
      } else {
        setTimeout(() => {
          sliceStart = performance.now();
          if (!session.dead) wake(keys.length - next);
        }, -ms - 1);
      }
    },
    takeKey() {
      if (next < keys.length) {
        const key = keys[next++];
        if (next === keys.length) {
          keys.length = 0;
          next = 0;
        }
        return key;
      }
      return inputEnded ? -2 : -1;
    },
    said(text) {
      session.notes.push(text.trim());
    },
    printed(bytes) {
      if (!session.dead) page.printed(bytes);
    },
    published(name, text) {
      if (!session.dead && page.published) page.published(session, name, text);
    },
    finish: ended,
  };

  const made = page.prepared ? page.prepared : prepareModule(page);
  page.prepared = null;
  made.adopt({ handlers, errors, ended });
  made.module.then((module) => {
    session.module = module;
    const FS = module.FS;
    for (const folder of core.folders) FS.mkdir(folder);
    FS.chdir(core.cwd);
    for (const file of core.files) FS.writeFile(file.name, file.bytes);
    sliceStart = performance.now();
    module.callMain(core.args);
  });
}

// The program in a worker of its own: the page posts it the keys and draws the screens it posts
// back.
function runInWorker(page, core) {
  const { session, errors } = core;
  const worker = new Worker("page/program_worker.js?" + page.program);
  let sent = 0; // keys posted to the program
  let keysNow = session.from.keys || new Uint8Array(0);
  let asked = 0;
  const answers = new Map();
  session.where = "worker";
  session.sleeping = false; // waiting for a key with none left to take
  session.memory = 0; // the bytes of the program's memory, as last shown

  session.type = (codes, dump) => {
    if (session.ended || session.dead) return;
    sent += codes.length;
    session.typed += codes.length;
    session.sleeping = false;
    worker.postMessage({ kind: "type", codes: Array.from(codes), dump: !!dump });
  };
  session.endInput = () => {
    if (session.ended || session.dead) return;
    session.sleeping = false;
    worker.postMessage({ kind: "end-input" });
  };
  session.printScreen = () => session.type([session.printKey], true);
  session.file = (name) => new Promise((resolve) => {
    if (session.dead) return resolve(null);
    answers.set(++asked, resolve);
    worker.postMessage({ kind: "file", name, asked });
  });
  session.keys = () => keysNow;
  session.discard = () => {
    core.discard();
    worker.terminate();
    for (const resolve of answers.values()) resolve(null);
    answers.clear();
  };
  core.keysLog(() => ({ size: keysNow.length, bytes: () => keysNow }));

  const ended = (status) => {
    session.sleeping = false;
    const first = !session.shown;
    if (core.ended(status) && first) worker.terminate();
  };
  const heard = (m) => {
    if (session.dead) return;
    switch (m.kind) {
      case "start":
        session.printKey = m.printKey;
        session.measures = m.measures;
        page.started(session, m.measures, m.glyphs);
        break;
      case "show":
        session.memory = m.memory;
        if (m.keys) keysNow = m.keys;
        core.shown();
        page.show(session, m.frame, 0, m.cellsLength, m.graphics, m.row, m.col, m.cursorShown, m.text);
        core.keep();
        for (const dump of m.dumps || []) page.dumped(dump.name, dump.bytes);
        break;
      case "asleep":
        // Asleep with every key posted taken (not with keys on their way).
        if (m.received === sent) session.sleeping = true;
        break;
      case "replayed":
        session.replaying = false;
        core.keep();
        break;
      case "said":
        session.notes.push(m.text.trim());
        break;
      case "printed":
        page.printed(m.bytes);
        break;
      case "published":
        if (page.published) page.published(session, m.name, m.text);
        break;
      case "error":
        errors.push(m.line);
        break;
      case "file": {
        const resolve = answers.get(m.asked);
        answers.delete(m.asked);
        if (resolve) resolve(m.bytes);
        break;
      }
      case "ended":
        ended(m.status);
        break;
    }
  };
  worker.onmessage = (e) => heard(e.data);
  worker.onerror = (e) => {
    heard({ kind: "error", line: page.program + ": internal error: " + (e.message || "the worker failed") });
    heard({ kind: "ended", status: 70 });
  };
  page.compiled.then((compiled) => {
    worker.postMessage({ kind: "prepare", compiled });
    worker.postMessage({ kind: "run", folders: core.folders, cwd: core.cwd, files: core.files,
      keysLog: session.names.keys, replaying: session.replaying, args: core.args });
  });
}
