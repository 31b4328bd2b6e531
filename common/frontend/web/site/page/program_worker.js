// One session's program, away from the page's thread: the program's module (named after the "?"
// of this script's address) runs here with its files, so that a long computation (a large load
// read, a band written) never holds the page. The page posts the compiled module, then the
// session (its arguments and files), then keys; this side posts back what the page shows: the
// machine's measures and font, each screen (a copy of the cells and the bitmap), the printed
// bytes, the published documents, the words said, the files asked for and the end.
const program = location.search.replace(/^\?/, "");
importScripts("../" + program + ".js");

// Work in one task before the messages come in (a replay's pauses are skipped).
const kSliceMs = 25;
// During a replay, a screen at most this often (the last one is always shown).
const kReplayShowMs = 33;

let module = null;
const keys = [];
let next = 0;
let received = 0; // keys posted by the page so far
let inputEnded = false;
let replaying = false;
let sleeper = null;
let dumpsAsked = false;
const dumpsDone = new Set();
let keysLog = "";
let keysPosted = -1;
let measures = null;
let ended = false;
let pendingShow = null;
let lastShow = 0;

const waiting = () => keys.length - next;

function end(status) {
  if (ended) return;
  ended = true;
  flushShow();
  // The messages come after the last screen: wait until the program has written them.
  setTimeout(() => postMessage({ kind: "ended", status }), 0);
}

function readFile(name) {
  try {
    return module.FS.readFile(name);
  } catch (e) {
    return null;
  }
}

function postShow(show) {
  lastShow = performance.now();
  const message = Object.assign({ kind: "show", memory: module.HEAPU8.length }, show);
  const transfer = [show.frame.buffer];
  // The keys log, when it has grown: the page keeps the session with it.
  let size = -1;
  try {
    size = module.FS.stat(keysLog).size;
  } catch (e) {
    // not written yet
  }
  if (size >= 0 && size !== keysPosted) {
    keysPosted = size;
    message.keys = readFile(keysLog);
    transfer.push(message.keys.buffer);
  }
  if (dumpsAsked) {
    dumpsAsked = false;
    message.dumps = [];
    for (const name of module.FS.readdir(".")) {
      if (!/-screen-\d+\.png$/.test(name) || dumpsDone.has(name)) continue;
      dumpsDone.add(name);
      message.dumps.push({ name, bytes: module.FS.readFile(name) });
    }
  }
  postMessage(message, transfer);
}

function flushShow() {
  if (!pendingShow) return;
  const show = pendingShow;
  pendingShow = null;
  postShow(show);
}

// A pause's or a replay's wake: at once while the slice lasts, else in a task of its own.
let sliceStart = 0;
const channel = new MessageChannel();
let pending = null;
channel.port1.onmessage = () => {
  const wake = pending;
  pending = null;
  sliceStart = performance.now();
  if (wake) wake(waiting());
};
function soon(wake) {
  if (performance.now() - sliceStart < kSliceMs) {
    wake(waiting());
  } else {
    flushShow();
    pending = wake;
    channel.port2.postMessage(0);
  }
}

const handlers = {
  start(glyphsAt, count, printKey, given) {
    measures = given;
    postMessage({ kind: "start", printKey, measures,
      glyphs: module.HEAPU8.slice(glyphsAt, glyphsAt + count * 8) });
  },
  show(cellsAt, bitmapAt, graphics, row, col, cursorShown, text) {
    const cellsLength = measures.rows * measures.cols * 3;
    // Eight pixels to a byte, each row whole bytes.
    const bitmapLength = Math.ceil(measures.width / 8) * measures.height;
    const frame = new Uint8Array(cellsLength + bitmapLength);
    frame.set(module.HEAPU8.subarray(cellsAt, cellsAt + cellsLength));
    frame.set(module.HEAPU8.subarray(bitmapAt, bitmapAt + bitmapLength), cellsLength);
    const show = { frame, cellsLength, graphics, row, col, cursorShown, text };
    if (replaying && !dumpsAsked && performance.now() - lastShow < kReplayShowMs) {
      pendingShow = show;
    } else {
      pendingShow = null;
      postShow(show);
    }
  },
  wait(ms, wake) {
    if (ms === -1) {
      if (replaying) {
        // The replayed keys are all taken: from here on the keys are typed.
        replaying = false;
        flushShow();
        postMessage({ kind: "replayed" });
      }
      if (next < keys.length || inputEnded) {
        if (!replaying) flushShow();
        wake(waiting());
      } else {
        flushShow();
        sleeper = wake;
        postMessage({ kind: "asleep", received });
      }
    } else if (replaying) {
      soon(wake);
    } else {
      flushShow();
      setTimeout(() => {
        sliceStart = performance.now();
        wake(waiting());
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
    postMessage({ kind: "said", text });
  },
  printed(bytes) {
    postMessage({ kind: "printed", bytes }, [bytes.buffer]);
  },
  published(name, text) {
    postMessage({ kind: "published", name, text });
  },
  finish(status) {
    end(status);
  },
};

function wakeSleeper() {
  if (sleeper && (next < keys.length || inputEnded)) {
    const wake = sleeper;
    sleeper = null;
    sliceStart = performance.now();
    wake(waiting());
  }
}

// The program, once the page has posted the compiled module (the session may come before it).
let prepared = null;
const made = new Promise((resolve) => (prepared = resolve));
onmessage = (e) => {
  const m = e.data;
  if (m.kind === "prepare") {
    self.compiled = m.compiled;
    prepared(radiocalc_program());
  } else if (m.kind === "run") {
    made.then((ready) => {
      module = ready;
      const FS = module.FS;
      for (const folder of m.folders) FS.mkdir(folder);
      FS.chdir(m.cwd);
      for (const file of m.files) FS.writeFile(file.name, file.bytes);
      keysLog = m.keysLog;
      replaying = m.replaying;
      sliceStart = performance.now();
      module.callMain(m.args);
    });
  } else if (m.kind === "type") {
    if (ended) return;
    for (const c of m.codes) keys.push(c);
    received += m.codes.length;
    if (m.dump) dumpsAsked = true;
    wakeSleeper();
  } else if (m.kind === "end-input") {
    if (ended) return;
    inputEnded = true;
    wakeSleeper();
  } else if (m.kind === "file") {
    const bytes = module ? readFile(m.name) : null;
    postMessage({ kind: "file", asked: m.asked, bytes }, bytes ? [bytes.buffer] : []);
  }
};

function radiocalc_program() {
  return self["radiocalc_" + program]({
    noInitialRun: true,
    radiocalc: handlers,
    print: () => {},
    printErr: (line) => postMessage({ kind: "error", line }),
    onExit: (status) => end(status),
    onAbort: (what) => {
      postMessage({ kind: "error", line: program + ": internal error: " + what });
      end(70);
    },
    locateFile: (path) => "../" + path,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(self.compiled, imports).then((instance) => receive(instance, self.compiled));
      return {};
    },
  });
}
