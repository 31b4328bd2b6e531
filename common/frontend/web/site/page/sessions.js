// A session: one run of the program, with its files in memory. The program runs in a worker of
// its own (program_worker.js), so that a long computation never holds the page; the C++ half
// (common/frontend/web/page_frontend.cpp) hands over the screen at every wait, which the worker
// posts here to be drawn, and sleeps until a key comes, so an idle page runs nothing. A session is
// its keys, its load file and its settings (--load-at, --trace); they are kept in the browser as
// it goes (store.js) and replayed on a resume, the replay taking no pauses, as the scripted
// keyboard natively.

// The page's own files, in a folder of their own: a file the user opens lies in the working
// folder under its own name, which none of these can be.
const kOwn = "/page/";

let sessionCount = 0;

// An instance of the program in its worker, made (compiled, instantiated, its runtime set up)
// before its session is known, so that the page's first session does not wait for both the
// browser's storage and the program one after the other. `adopt` gives it its session. `given`:
// a worker started already (and given the compiled module), else one is started.
export function prepareModule(page, given) {
  const worker = given || new Worker("page/program_worker.js?" + page.program);
  let session = null;
  const early = [];
  worker.onmessage = (e) => (session ? session.heard(e.data) : early.push(e.data));
  worker.onerror = (e) => {
    const message = { kind: "error", line: page.program + ": internal error: " + (e.message || "the worker failed") };
    if (session) {
      session.heard(message);
      session.heard({ kind: "ended", status: 70 });
    } else {
      early.push(message, { kind: "ended", status: 70 });
    }
  };
  if (!given) page.compiled.then((compiled) => worker.postMessage({ kind: "prepare", compiled }));
  return {
    worker,
    adopt(s) {
      session = s;
      for (const message of early.splice(0)) s.heard(message);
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
    id, program, names, from,
    dead: false, ended: false, shown: false, typed: 0,
    sleeping: false, // waiting for a key with none left to take
    memory: 0, // the bytes of the program's memory, as last shown
    replaying: !!(from.keys && from.keys.length),
    notes: [], // what the program says before its first screen
  };
  let worker = null;
  let sent = 0; // keys posted to the program
  let keysNow = from.keys || new Uint8Array(0);
  let keysSaved = -1;
  let saving = false;
  const errors = [];
  const entry = {
    id, format: 1, program, started: Date.now(), updated: Date.now(),
    keys: from.keys || new Uint8Array(0),
    loadName: from.load ? from.load.name : null,
    loadAt: from.loadAt || "", trace: !!from.trace,
  };
  let begun = null;
  let release = () => {};
  let asked = 0;
  const answers = new Map();

  session.type = (codes, dump) => {
    if (session.ended || session.dead) return;
    sent += codes.length;
    session.typed += codes.length;
    session.sleeping = false;
    worker.postMessage({ kind: "type", codes: Array.from(codes), dump: !!dump });
  };
  // Ends the keyboard, as the end of a keys file natively: the program ends as it does then.
  session.endInput = () => {
    if (session.ended || session.dead) return;
    session.sleeping = false;
    worker.postMessage({ kind: "end-input" });
  };
  session.printScreen = () => session.type([session.printKey], true);
  // One of the session's files, as its bytes (null when there is none).
  session.file = (name) => new Promise((resolve) => {
    if (session.dead || !worker) return resolve(null);
    answers.set(++asked, resolve);
    worker.postMessage({ kind: "file", name, asked });
  });
  // The keys typed so far: the keys log, which holds the replayed keys and then the new ones.
  session.keys = () => keysNow;
  session.discard = () => {
    session.dead = true;
    release();
    if (worker) worker.terminate();
    for (const resolve of answers.values()) resolve(null);
    answers.clear();
  };

  // The session is kept from its first key on (a replayed one at once): its entry, and its load
  // once.
  function begin() {
    if (!begun) begun = page.store.begin(Object.assign({}, entry), from.load ? from.load.bytes : null);
    return begun;
  }

  function keep() {
    if (session.replaying || session.dead || saving) return;
    const size = keysNow.length;
    if (size === keysSaved || (size === 0 && !begun)) return;
    keysSaved = size;
    entry.keys = keysNow;
    entry.updated = Date.now();
    saving = true;
    const first = !begun;
    begin().then(() => (first ? null : page.store.keys(entry))).then(() => {
      saving = false;
      if (!session.dead && !session.ended) keep();
    });
  }

  function ended(status) {
    if (session.ended) return;
    session.ended = true;
    session.sleeping = false;
    release();
    const words = errors.join("\n");
    if (!session.shown) {
      if (worker) worker.terminate();
      page.refused(session, words || program + " did not start (status " + status + ")");
      return;
    }
    if (session.dead) return;
    (begun || Promise.resolve()).then(() => page.store.drop(id));
    page.ended(session, status, words);
  }

  // What the program's worker posts.
  session.heard = (m) => {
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
        if (!session.shown) {
          session.shown = true;
          release = page.store.hold(id);
          if (entry.keys.length) begin();
          page.activate(session);
        }
        page.show(session, m.frame, 0, m.cellsLength, m.graphics, m.row, m.col, m.cursorShown, m.text);
        keep();
        for (const dump of m.dumps || []) page.dumped(dump.name, dump.bytes);
        break;
      case "asleep":
        // Asleep with every key posted taken (not with keys on their way).
        if (m.received === sent) session.sleeping = true;
        break;
      case "replayed":
        // The replayed keys are all taken: from here on the keys are typed.
        session.replaying = false;
        keep();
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
  worker = made.worker;
  const files = [];
  if (from.keys) files.push({ name: names.keys, bytes: from.keys });
  if (from.load) files.push({ name: from.load.name, bytes: from.load.bytes });
  worker.postMessage({ kind: "run", folders: [kOwn, "/session"], cwd: "/session", files,
    keysLog: names.keys, replaying: session.replaying, args });
  made.adopt(session);
  return session;
}
