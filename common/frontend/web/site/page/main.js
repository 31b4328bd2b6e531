// The page around rangecalc and zdesign: the bar of commands, the notices, and the parts of the
// page wired together: the screen (screen.js), the keyboard (keyboard.js), the sessions and
// their keeping (sessions.js, store.js), the printer panel (printer.js), the files in and out
// (files.js) and the panels beside the screen (panels.js).
import { attachBench } from "./bench.js";
import { attachKeyboard } from "./keyboard.js";
import { bytesOf, chosenFile, download, readSessionFile, sessionFile, stemOf } from "./files.js";
import { hintFor } from "./hints.js";
import { makeDrawingPanel, makePanels } from "./panels.js";
import { makePrinterPanel } from "./printer.js";
import { makeScreen } from "./screen.js";
import { prepareModule, runSession } from "./sessions.js";
import { openStore } from "./store.js";

const $ = (id) => document.getElementById(id);

export function run(program, factory, compiled) {
  const hasLoad = program === "zdesign";
  const keyboard = $("keyboard");
  const paper = $("paper");
  const screen = makeScreen($("screen"), $("stage"), $("cursor"));
  const panels = makePanels($("panels"), $("tabs"));
  const printer = makePrinterPanel($("printed"), () => panels.show("printer"));
  let active = null; // the session on the screen
  let screenText = "";
  let shows = 0; // screens handed over by the program, for the benchmarks
  let lineLength = 0;

  // ---- notices -----------------------------------------------------------------------------

  // The notice line: words with the buttons that answer them. What the page says of itself
  // (data dropped, the load's notes) stays until something else is said; a new session's start
  // leaves it standing.
  let standing = false;
  let offering = false; // the offer of the kept sessions stands until it is answered
  function notice(text, actions, refusal) {
    standing = false;
    offering = false;
    $("notice").hidden = !text;
    $("notice").classList.toggle("refusal", !!refusal);
    $("notice-text").textContent = text || "";
    const place = $("notice-actions");
    place.textContent = "";
    for (const [label, act] of actions || []) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = label;
      b.addEventListener("click", act);
      place.append(b, " ");
    }
  }
  function say(text) {
    const before = standing && !$("notice").hidden ? $("notice-text").textContent + " " : "";
    if (!$("notice").hidden && !standing) {
      // an offer or a question stands: the words go before it
      $("notice-text").textContent = text + " " + $("notice-text").textContent;
      return;
    }
    notice(before + text);
    standing = true;
  }
  const clearNotice = () => {
    if (!standing && !offering) notice("");
  };

  // ---- the settings kept in the browser ---------------------------------------------------

  const settingsKey = "radiocalc.settings";
  let settings = {};
  try {
    settings = JSON.parse(localStorage.getItem(settingsKey) || "{}");
    if (!settings || typeof settings !== "object" || Array.isArray(settings)) throw new Error();
  } catch (e) {
    settings = {};
    try {
      localStorage.removeItem(settingsKey);
    } catch (e2) {
      // nothing kept
    }
  }
  const keepSettings = () => {
    try {
      localStorage.setItem(settingsKey, JSON.stringify(settings));
    } catch (e) {
      // not kept
    }
  };
  const letterRegions = /-(US|CA|MX|PH|CL|CO|VE|GT|CR|PA|DO|PR|SV)$/i;
  paper.value = settings.paper === "letter" || settings.paper === "a4" ? settings.paper
    : letterRegions.test(navigator.language || "") ? "letter" : "a4";
  paper.addEventListener("change", () => {
    settings.paper = paper.value;
    keepSettings();
  });
  // An earlier version of the page kept its one session in local storage: it is carried over to
  // the kept sessions when it can be read, and dropped either way.
  let earlier = null;
  try {
    const text = localStorage.getItem("radiocalc." + program);
    localStorage.removeItem("radiocalc." + program);
    if (text !== null) {
      earlier = { readable: false };
      const left = JSON.parse(text);
      if (left && typeof left.keys === "string" &&
          (!left.load || (typeof left.load.name === "string" && typeof left.load.data === "string"))) {
        earlier = {
          readable: true,
          entry: {
            id: "earlier-" + Date.now().toString(36), format: 1, program, started: Date.now(),
            updated: Date.now(), keys: bytesOf(left.keys), loadName: left.load ? left.load.name : null,
            loadAt: typeof left.loadAt === "string" ? left.loadAt : "", trace: left.trace === true,
          },
          load: left.load ? bytesOf(left.load.data) : null,
        };
      }
    }
  } catch (e) {
    // unreadable: dropped
  }

  // ---- sessions ----------------------------------------------------------------------------

  const storeReady = openStore(program, say);
  // The store as the sessions use it: they start before it is open, and their calls wait for it.
  const lazyStore = {};
  for (const name of ["begin", "keys", "drop", "load", "unfinished"]) {
    lazyStore[name] = (...args) => storeReady.then((store) => store[name](...args));
  }
  lazyStore.hold = (id) => {
    let release = null;
    let released = false;
    storeReady.then((store) => {
      release = store.hold(id);
      if (released) release();
    });
    return () => {
      released = true;
      if (release) release();
    };
  };
  const page = {
    program, hasLoad, factory, compiled,
    store: lazyStore,
    prepared: null, // the first session's program, made while the storage is read
    started(session, measures, glyphs) {
      lineLength = measures.lineLength;
      screen.start(measures, glyphs);
    },
    activate(session) {
      if (active && active !== session) active.discard();
      active = session;
      screen.graphics = -1; // all of it anew
      printer.clear();
      clearNotice();
      showSettings(session.from);
      if (session.notes.length) say(session.notes.join(" "));
      if (bench) bench.activate(session);
      if (rangePlot) rangePlot.activate(session);
    },
    // `bytes`: the program's memory, or a copy of the cells and bitmap from its worker.
    show(session, bytes, cellsAt, bitmapAt, graphics, row, col, cursorShown, text) {
      ++shows;
      screen.draw(bytes, cellsAt, bitmapAt, graphics);
      if (shows === 1) {
        performance.mark("radiocalc-first-screen");
        // Focusing lays the page out: not before the program has drawn its first screen.
        keyboard.focus();
        afterFirstScreen();
      }
      screen.cursorAt = [row, col];
      // The block stands where an answer is typed; at a key wait or a pause nothing is typed,
      // and a block there would cover the chart or the menu.
      $("cursor").hidden = !cursorShown;
      screen.placeCursor();
      showText(text, row, cursorShown);
    },
    printed: (bytes) => printer.printed(bytes),
    published: (session, name, text) => (bench || rangePlot).published(session, name, text),
    dumped(name, bytes) {
      const stem = stemOf(program, active && active.from.load);
      download(name.replace(/^[^/]*(-screen-\d+\.png)$/, stem + "$1"), bytes, "image/png");
    },
    refused(session, words) {
      // Refused at start: the words of the refusal, and nothing started (a running session
      // goes on). A kept session the program refuses is not offered again.
      if (session.from.id) page.store.drop(session.from.id);
      notice(words, active ? null : [["New session", () => start({})]], true);
    },
    ended(session, status, words) {
      lastHint = "";
      $("hint").textContent = "";
      notice(
        program + " has ended" + (status ? " (status " + status + ")" : "") +
          (words ? ": " + words : "") + ".",
        [["New session", () => start(current())]]
      );
    },
  };

  // Starts a session; one running with keys typed is discarded only once the user says so.
  function start(from, what) {
    const go = () => {
      clearNotice();
      runSession(page, from);
    };
    if (active && !active.ended && !active.dead && active.keys().length > 0) {
      notice((what || "Start a new session?") + " The running session's design is discarded.", [
        ["Discard it", () => {
          if (active) page.store.drop(active.id);
          go();
        }],
        ["Keep it", () => notice("")],
      ]);
    } else {
      go();
    }
  }

  // The load and its settings of the running session, for the next one.
  const current = () =>
    active ? { load: active.from.load, loadAt: active.from.loadAt, trace: active.from.trace } : {};

  function showSettings(from) {
    if (!hasLoad) return;
    $("load-at").value = from.loadAt || "";
    $("trace").checked = !!from.trace;
    $("load-name").textContent = from.load ? from.load.name : "";
  }

  // ---- the screen's text, for screen readers, copying and the hints -----------------------

  const screenTextElement = $("screen-text");
  const currentLine = $("current-line");
  let lastLine = "";
  let lastHint = "";
  function showText(text, row, typing) {
    if (text !== screenText) {
      screenText = text;
      screenTextElement.textContent = text;
    }
    const line = text.split("\n")[row - 1] || "";
    if (line !== lastLine) {
      lastLine = line;
      currentLine.textContent = line;
    }
    const hint = typing ? hintFor(program, text, row) : "";
    if (hint !== lastHint) {
      lastHint = hint;
      $("hint").textContent = hint;
    }
  }

  function copyScreen() {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(screenText).catch(() => {});
    }
  }

  // ---- the keyboard ------------------------------------------------------------------------

  const typing = attachKeyboard(keyboard, {
    active: () => !!(active && !active.ended && !active.dead),
    type: (codes) => active.type(codes),
    printScreen: () => active.printScreen(),
    lineLength: () => lineLength,
  });
  keyboard.addEventListener("copy", (e) => {
    e.preventDefault();
    e.clipboardData.setData("text/plain", screenText);
  });

  // ---- the bar -----------------------------------------------------------------------------

  function saveFile(name, saveAs, type, missing) {
    (active ? active.file(name) : Promise.resolve(null)).then((bytes) => {
      if (bytes) download(saveAs, bytes, type);
      else notice(missing);
    });
  }
  const stem = () => stemOf(program, active && active.from.load);

  $("menu").addEventListener("click", () => {
    const open = $("bar").classList.toggle("open");
    $("menu").setAttribute("aria-expanded", open ? "true" : "false");
  });
  $("commands").addEventListener("click", (e) => {
    if (e.target.closest("button")) {
      $("bar").classList.remove("open");
      $("menu").setAttribute("aria-expanded", "false");
    }
  });
  $("new-session").addEventListener("click", () => start(current()));
  $("end-session").addEventListener("click", () => {
    if (active && !active.ended && !active.dead) active.endInput();
  });
  $("open-session").addEventListener("change", (e) =>
    chosenFile(e.target).then((file) => {
      if (!file) return;
      let read;
      try {
        read = readSessionFile(file.bytes);
      } catch (error) {
        notice(file.name + ": " + error.message + ".", null, true);
        return;
      }
      if (read.whole && read.program !== program) {
        notice(file.name + " is a " + read.program + " session: open it in " + read.program + ".",
          [["Go to " + read.program, () => { location.search = "?" + read.program; }]]);
        return;
      }
      const from = read.whole ? { keys: read.keys, load: read.load, loadAt: read.loadAt, trace: read.trace }
        : Object.assign(current(), { keys: read.keys });
      start(from, "Open " + file.name + "?");
    })
  );
  $("save-session").addEventListener("click", () => {
    if (!active) return notice("No session yet.");
    const text = sessionFile({ program, keys: active.keys(), load: active.from.load,
      loadAt: active.from.loadAt, trace: active.from.trace });
    download(stem() + "-session.json", text, "application/json");
  });
  $("save-keys").addEventListener("click", () => {
    const keys = active ? active.keys() : null;
    if (keys && keys.length) download(stem() + ".keys", keys, "text/plain");
    else notice("No keys typed yet.");
  });
  $("save-prn").addEventListener("click", () =>
    saveFile(active && active.names.printer, stem() + ".prn", "application/octet-stream", "Nothing printed yet.")
  );
  $("save-pdf").addEventListener("click", () =>
    saveFile(active && active.names.pdf(paper.value), stem() + ".pdf", "application/pdf", "Nothing printed yet.")
  );
  $("save-screen").addEventListener("click", () => {
    if (active && !active.ended && !active.dead) active.printScreen();
    keyboard.focus();
  });
  $("copy-screen").addEventListener("click", copyScreen);

  if (hasLoad) {
    $("load-group").hidden = false;
    const settingsOfFields = () => ({ loadAt: $("load-at").value.trim(), trace: $("trace").checked });
    $("open-load").addEventListener("change", (e) =>
      chosenFile(e.target).then((file) => {
        if (!file) return;
        start(Object.assign({ load: { name: file.name.replace(/[\/\0]/g, "_"), bytes: file.bytes } },
          settingsOfFields()), "Open the load " + file.name + "?");
      })
    );
    // The frequencies and the trace count whenever they are set: a session with a load that has
    // had no key typed starts again with them at once; else a new session takes them.
    const settingsChanged = () => {
      const wanted = settingsOfFields();
      if (!active || !active.from.load || active.ended || active.dead) return;
      if (wanted.loadAt === (active.from.loadAt || "") && wanted.trace === !!active.from.trace) return;
      const from = Object.assign({ load: active.from.load }, wanted);
      if (active.keys().length === 0 && !active.from.keys) start(from);
      else start(from, "Start again with these settings?");
    };
    $("load-at").addEventListener("change", settingsChanged);
    $("load-at").addEventListener("keydown", (e) => {
      if (e.key === "Enter") settingsChanged();
    });
    $("trace").addEventListener("change", settingsChanged);
    $("save-network").addEventListener("click", () =>
      saveFile(active && active.names.network, stem() + "-matched.s1p", "text/plain",
        "No network yet: enter the load first.")
    );
    $("save-sweep").addEventListener("click", () =>
      saveFile(active && active.names.sweep, stem() + "-sweep.s1p", "text/plain",
        "The sweep needs a load file: open one first.")
    );
    $("save-two-port").addEventListener("click", () =>
      saveFile(active && active.names.twoPort, stem() + "-network.s2p", "text/plain",
        "No network yet: enter the load first.")
    );
  }

  // zdesign's engineering panels (bench.js): Match, Quality and Chart.
  const bench = hasLoad ? attachBench({
    panels, factory, compiled, start,
    active: () => active,
    text: () => screenText,
    focus: () => keyboard.focus(),
  }) : null;
  // rangecalc's range plot (rangecalc/program.h), replaced at each result screen.
  const rangePlot = hasLoad ? null : makeDrawingPanel(panels, "range-plot", "range_plot",
    "The range plot comes back with the next result screen.");

  $("program").textContent = program;
  document.title = program + " - radiocalc";
  $("app").hidden = false;
  $("stage").addEventListener("pointerdown", () => keyboard.focus());

  // ---- offline -----------------------------------------------------------------------------

  let registered = false;
  function afterFirstScreen() {
    if (registered || !("serviceWorker" in navigator)) return;
    registered = true;
    // The site kept for offline use, once the program runs: not before the first screen.
    setTimeout(() => navigator.serviceWorker.register("sw.js").catch(() => {}), 0);
  }

  // ---- the start: a kept session offered again ---------------------------------------------

  // A fresh session starts at once; the kept ones, once read, are offered over it.
  page.prepared = prepareModule(page);
  start({});
  storeReady.then(async (store) => {
    if (earlier && earlier.readable) await store.begin(earlier.entry, earlier.load);
    else if (earlier) say("The session kept by an earlier version of this page could not be read and was dropped.");
    const left = await store.unfinished();
    if (!left.length) return;
    const resume = async (entry) => {
      let load = null;
      if (entry.loadName !== null) {
        const bytes = await store.load(entry.id);
        if (!bytes) {
          store.drop(entry.id);
          say("The kept session's load file is missing; the session was dropped.");
          return;
        }
        load = { name: entry.loadName, bytes };
      }
      start({ id: entry.id, keys: entry.keys, load, loadAt: entry.loadAt, trace: entry.trace });
    };
    const describe = (entry) => {
      const when = new Date(entry.updated);
      const stamp = when.toLocaleDateString() + " " + when.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
      return (entry.loadName ? entry.loadName + ", " : "") + stamp;
    };
    const answered = (act) => () => {
      notice("");
      act();
      keyboard.focus();
    };
    const actions = [["Resume it", answered(() => resume(left[0]))], ["Start afresh", answered(() => {})]];
    for (const other of left.slice(1)) actions.push(["Resume " + describe(other), answered(() => resume(other))]);
    const before = standing && !$("notice").hidden ? $("notice-text").textContent + " " : "";
    notice(before + (left.length === 1 ? "The last " + program + " session was left unfinished"
      : left.length + " " + program + " sessions were left unfinished; the last") +
      " (" + describe(left[0]) + ").", actions);
    offering = true;
  });

  // For the tests and benchmarks: the screen as drawn and the state of the session.
  window.radiocalcPage = {
    get active() {
      return active;
    },
    get scale() {
      return screen.scale;
    },
    get shownScale() {
      return screen.shown;
    },
    get text() {
      return screenText;
    },
    // Waiting for a key with none left to take.
    get waiting() {
      return !!(active && active.sleeping);
    },
    get shows() {
      return shows;
    },
    get ended() {
      return !!(active && active.ended);
    },
    get lineLength() {
      return lineLength;
    },
    paste: (text) => typing.commit(text),
    get bench() {
      return bench;
    },
    get rangePlot() {
      return rangePlot;
    },
  };
}
