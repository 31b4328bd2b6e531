// A session: one run of the program, with its files in memory. The C++ half
// (common/frontend/web/page_frontend.cpp) hands over the screen at every wait and sleeps until a
// key comes, so an idle page runs nothing. A session is its keys, its load file and its settings
// (--load-at, --trace); they are kept in the browser as it goes (store.js) and replayed on a
// resume, the replay taking no pauses, as the scripted keyboard natively.

// The page's own files, in a folder of their own: a file the user opens lies in the working
// folder under its own name, which none of these can be.
const kOwn = "/page/";
// Work in one task of the page before it lets the browser in (a replay's pauses are skipped).
const kSliceMs = 25;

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
    id, program, names, from, module: null,
    dead: false, ended: false, shown: false, sleeper: null, typed: 0,
    replaying: !!(from.keys && from.keys.length),
    notes: [], // what the program says before its first screen
  };
  let inputEnded = false;
  const keys = [];
  let next = 0;
  let keysSaved = -1;
  let saving = false;
  let dumpsAsked = false;
  const dumpsDone = new Set();
  const errors = [];
  const entry = {
    id, format: 1, program, started: Date.now(), updated: Date.now(),
    keys: from.keys || new Uint8Array(0),
    loadName: from.load ? from.load.name : null,
    loadAt: from.loadAt || "", trace: !!from.trace,
  };
  let begun = null;
  let release = () => {};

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
  session.file = (name) => {
    try {
      return session.module.FS.readFile(name);
    } catch (e) {
      return null;
    }
  };
  // The keys typed so far: the keys log, which holds the replayed keys and then the new ones.
  session.keys = () => session.file(names.keys) || entry.keys;
  session.discard = () => {
    session.dead = true;
    release();
  };

  // The session is kept from its first key on (a replayed one at once): its entry, and its load
  // once.
  function begin() {
    if (!begun) begun = page.store.begin(Object.assign({}, entry), from.load ? from.load.bytes : null);
    return begun;
  }

  function keep() {
    if (session.replaying || session.dead || !session.module || saving) return;
    const FS = session.module.FS;
    let size;
    try {
      size = FS.stat(names.keys).size;
    } catch (e) {
      return;
    }
    if (size === keysSaved || (size === 0 && !begun)) return;
    keysSaved = size;
    entry.keys = FS.readFile(names.keys);
    entry.updated = Date.now();
    saving = true;
    const first = !begun;
    begin().then(() => (first ? null : page.store.keys(entry))).then(() => {
      saving = false;
      if (!session.dead && !session.ended) keep();
    });
  }

  function deliverDumps() {
    dumpsAsked = false;
    const FS = session.module.FS;
    for (const name of FS.readdir(".")) {
      if (!/-screen-\d+\.png$/.test(name) || dumpsDone.has(name)) continue;
      dumpsDone.add(name);
      page.dumped(name, FS.readFile(name));
    }
  }

  function ended(status) {
    if (session.ended) return;
    session.ended = true;
    release();
    // The messages come after the last screen: wait until the program has written them.
    setTimeout(() => {
      const words = errors.join("\n");
      if (!session.shown) {
        page.refused(session, words || program + " did not start (status " + status + ")");
        return;
      }
      if (session.dead) return;
      (begun || Promise.resolve()).then(() => page.store.drop(id));
      page.ended(session, status, words);
    }, 0);
  }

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
      if (!session.shown) {
        session.shown = true;
        release = page.store.hold(id);
        if (entry.keys.length) begin();
        page.activate(session);
      }
      page.show(session, cellsAt, bitmapAt, graphics, row, col, cursorShown, text);
      keep();
      if (dumpsAsked) deliverDumps();
    },
    wait(ms, wake) {
      if (session.dead) return; // never woken: the old session is let go
      if (ms === -1) {
        if (session.replaying) {
          // The replayed keys are all taken: from here on the keys are typed.
          session.replaying = false;
          keep();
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
    finish(status) {
      ended(status);
    },
  };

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

  const made = page.prepared ? page.prepared : prepareModule(page);
  page.prepared = null;
  made.adopt({ handlers, errors, ended });
  made.module.then((module) => {
    session.module = module;
    const FS = module.FS;
    FS.mkdir(kOwn);
    FS.mkdir("/session");
    FS.chdir("/session");
    if (from.keys) FS.writeFile(names.keys, from.keys);
    if (from.load) FS.writeFile(from.load.name, from.load.bytes);
    sliceStart = performance.now();
    module.callMain(args);
  });
  return session;
}
