// The page around rangecalc and zdesign: the program's screen on a canvas, drawn from the
// machine's cells and bitmap in our own 8 x 8 font; the keyboard (a text field over the screen,
// so that a phone raises its keyboard); the printer as a panel and as .prn and PDF downloads; the
// session's keys kept in local storage and offered again after a reload; zdesign's load and
// network files. The program runs as it does natively, with its files in memory: the C++ half
// (common/frontend/web/page_frontend.cpp) hands over the screen at every wait and sleeps until
// a key comes, so an idle page runs nothing.
"use strict";

(function () {
  const kWidth = 640; // the image: the 640 x 200 screen with its rows spread to 480, 4:3
  const kHeight = 480;
  const kBitmapRows = 200;
  const kRows = 25;
  const kCols = 80;
  const kLineLength = 255; // what the machine's line takes
  // Colours 0..15 of the text screen: black, blue, green, cyan, red, magenta, brown, white, then
  // their bright forms. The graphics screen is white on black, as the PNG dump.
  const kPalette = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
    [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
    [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
  ];
  const kPrinterPanelLines = 2000; // the panel keeps the latest lines; the downloads keep all

  const $ = (id) => document.getElementById(id);
  const program = location.search.replace(/^\?/, "").split("&")[0];
  if (program !== "rangecalc" && program !== "zdesign") {
    $("chooser").hidden = false;
    return;
  }
  const hasLoad = program === "zdesign";

  function loadFactory() {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = program + ".js";
      script.onload = () => resolve(window["radiocalc_" + program]);
      script.onerror = () => reject(new Error("cannot load " + program + ".js"));
      document.head.append(script);
    });
  }
  const factory = loadFactory();
  // The WebAssembly is fetched and compiled while the script loads, once for every session;
  // both are asked for before anything else is set up.
  const compiled = WebAssembly.compileStreaming(fetch(program + ".wasm")).catch(() =>
    fetch(program + ".wasm")
      .then((r) => r.arrayBuffer())
      .then((b) => WebAssembly.compile(b))
  );
  const storageKey = "radiocalc." + program;

  // ---- the screen ------------------------------------------------------------------------

  // The first image row of each bitmap row (and 480 after the last): image row y shows bitmap
  // row floor(y * 200 / 480), as in the PNG dump.
  const rowStart = new Int32Array(kBitmapRows + 1);
  for (let s = 0; s <= kBitmapRows; ++s) rowStart[s] = Math.ceil((s * kHeight) / kBitmapRows);

  const screen = {
    canvas: $("screen"),
    stage: $("stage"),
    cursor: $("cursor"),
    image: new ImageData(kWidth, kHeight),
    source: document.createElement("canvas"), // the image at 1:1, scaled onto the canvas
    glyphs: new Uint8Array(95 * 8),
    cells: new Uint8Array(kRows * kCols * 3),
    bitmap: new Uint8Array(kWidth * kBitmapRows),
    graphics: -1, // nothing drawn yet
    scale: 1,
    cursorAt: [1, 1],
  };
  screen.source.width = kWidth;
  screen.source.height = kHeight;
  screen.sourceContext = screen.source.getContext("2d");
  screen.context = screen.canvas.getContext("2d", { alpha: false });

  // The image's pixels as 32-bit words (RGBA in memory order) and the colours in that form, so
  // that a pixel is one store and a run of paper one fill.
  screen.pixels = new Uint32Array(screen.image.data.buffer);
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  const word = ([r, g, b]) =>
    (littleEndian ? (255 << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
  const kColours = Uint32Array.from(kPalette, word);
  const kWhite = word([255, 255, 255]);
  const kBlack = word([0, 0, 0]);
  // Codes whose glyph has no pixel set: on black paper such a cell is all black.
  const emptyGlyph = new Uint8Array(128);

  function takeGlyphs(bytes) {
    screen.glyphs.set(bytes);
    for (let code = 0; code < 128; ++code) {
      const g = code >= 32 && code <= 126 ? (code - 32) * 8 : -1;
      let bits = 0;
      for (let row = 0; g >= 0 && row < 8; ++row) bits |= screen.glyphs[g + row];
      emptyGlyph[code] = bits === 0 ? 1 : 0;
    }
  }

  function paintCell(r, c, code, fg, bg) {
    const g = code >= 32 && code <= 126 ? (code - 32) * 8 : -1;
    const ink = kColours[fg & 15]; // blinking colours (16 and above) are shown steady
    const paper = kColours[bg & 15];
    const px = screen.pixels;
    for (let gy = 0; gy < 8; ++gy) {
      const bits = g < 0 ? 0 : screen.glyphs[g + gy];
      const s = r * 8 + gy;
      for (let y = rowStart[s]; y < rowStart[s + 1]; ++y) {
        const i = y * kWidth + c * 8;
        if (bits === 0) {
          px.fill(paper, i, i + 8);
        } else {
          for (let gx = 0; gx < 8; ++gx) px[i + gx] = bits & (0x80 >> gx) ? ink : paper;
        }
      }
    }
  }

  function paintBitmap(s0, s1, x0, x1) {
    const px = screen.pixels;
    for (let s = s0; s < s1; ++s) {
      const row = s * kWidth;
      for (let y = rowStart[s]; y < rowStart[s + 1]; ++y) {
        const i = y * kWidth;
        for (let x = x0; x < x1; ++x) px[i + x] = screen.bitmap[row + x] ? kWhite : kBlack;
      }
    }
  }

  // Copies image columns x0..x1 of bitmap rows s0..s1 onto the canvas.
  function blit(s0, s1, x0, x1) {
    const y0 = rowStart[s0];
    const h = rowStart[s1] - y0;
    const w = x1 - x0;
    const k = screen.scale;
    screen.sourceContext.putImageData(screen.image, 0, 0, x0, y0, w, h);
    screen.context.drawImage(screen.source, x0, y0, w, h, x0 * k, y0 * k, w * k, h * k);
  }

  // The largest whole number of device pixels per image pixel that fits the stage (at least 1).
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = screen.stage.clientWidth * ratio;
    const h = screen.stage.clientHeight * ratio;
    const k = Math.max(1, Math.floor(Math.min(w / kWidth, h / kHeight)));
    screen.scale = k;
    screen.canvas.width = kWidth * k;
    screen.canvas.height = kHeight * k;
    const cssWidth = Math.min((kWidth * k) / ratio, screen.stage.clientWidth);
    const cssHeight = (cssWidth * kHeight) / kWidth;
    screen.canvas.style.width = cssWidth + "px";
    screen.canvas.style.height = cssHeight + "px";
    // Whole device pixels from the stage's corner, so that no image pixel straddles two.
    screen.canvas.style.left = Math.max(0, Math.floor((w - kWidth * k) / 2)) / ratio + "px";
    screen.canvas.style.top = Math.max(0, Math.floor((h - kHeight * k) / 2)) / ratio + "px";
    screen.context.imageSmoothingEnabled = false;
    screen.context.drawImage(screen.source, 0, 0, kWidth, kHeight, 0, 0, kWidth * k, kHeight * k);
    placeCursor();
  }

  function placeCursor() {
    const [row, col] = screen.cursorAt;
    const r = Math.min(Math.max(row, 1), kRows) - 1;
    const c = Math.min(Math.max(col, 1), kCols) - 1;
    const unit = screen.canvas.clientWidth / kWidth; // CSS pixels per image pixel
    const top = rowStart[r * 8 + 7];
    const style = screen.cursor.style;
    style.left = screen.canvas.offsetLeft + c * 8 * unit + "px";
    style.top = screen.canvas.offsetTop + top * unit + "px";
    style.width = 8 * unit + "px";
    style.height = (rowStart[r * 8 + 8] - top) * unit + "px";
  }

  // Draws what changed since the last screen: text cells row by row, or the bitmap in bands of
  // eight rows, from the machine's own memory; a new screen (the first, or a change of mode)
  // whole.
  function drawScreen(heap, cellsAt, bitmapAt, graphics) {
    const cells = heap.subarray(cellsAt, cellsAt + screen.cells.length);
    const full = graphics !== screen.graphics;
    screen.graphics = graphics;
    if (!graphics && full) {
      // The whole screen: black paper, then the cells that show anything on it, in one copy.
      screen.pixels.fill(kColours[0]);
      for (let i = 0, cell = 0; cell < kRows * kCols; ++cell, i += 3) {
        if ((cells[i + 2] & 15) === 0 && (cells[i] >= 128 || emptyGlyph[cells[i]])) continue;
        paintCell((cell / kCols) | 0, cell % kCols, cells[i], cells[i + 1], cells[i + 2]);
      }
      blit(0, kBitmapRows, 0, kWidth);
    } else if (!graphics) {
      for (let r = 0; r < kRows; ++r) {
        let first = -1;
        let last = -1;
        for (let c = 0, i = r * kCols * 3; c < kCols; ++c, i += 3) {
          if (cells[i] !== screen.cells[i] || cells[i + 1] !== screen.cells[i + 1] ||
              cells[i + 2] !== screen.cells[i + 2]) {
            if (first < 0) first = c;
            last = c;
          }
        }
        if (first < 0) continue;
        for (let c = first, i = (r * kCols + first) * 3; c <= last; ++c, i += 3) {
          paintCell(r, c, cells[i], cells[i + 1], cells[i + 2]);
        }
        blit(r * 8, r * 8 + 8, first * 8, (last + 1) * 8);
      }
    } else {
      const bitmap = heap.subarray(bitmapAt, bitmapAt + screen.bitmap.length);
      for (let band = 0; band < kRows; ++band) {
        let first = full ? 0 : -1;
        let last = full ? kWidth - 1 : -1;
        if (!full) {
          for (let i = band * 8 * kWidth, end = i + 8 * kWidth; i < end; ++i) {
            if (bitmap[i] !== screen.bitmap[i]) {
              const x = i % kWidth;
              if (first < 0 || x < first) first = x;
              if (x > last) last = x;
            }
          }
        }
        if (first < 0) continue;
        screen.bitmap.set(bitmap.subarray(band * 8 * kWidth, (band + 1) * 8 * kWidth), band * 8 * kWidth);
        paintBitmap(band * 8, band * 8 + 8, first, last + 1);
        blit(band * 8, band * 8 + 8, first, last + 1);
      }
    }
    screen.cells.set(cells);
  }

  // ---- the page's parts ------------------------------------------------------------------

  const keyboard = $("keyboard");
  const printed = $("printed");
  const paper = $("paper");
  let active = null; // the session on the screen
  let screenText = "";
  let shows = 0; // screens handed over by the program, for the benchmarks

  function notice(text, actions, refusal) {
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

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  const latin1 = (bytes) => {
    let s = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return s;
  };
  const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 255);

  function loadStored() {
    try {
      return JSON.parse(localStorage.getItem(storageKey) || "null");
    } catch (e) {
      return null;
    }
  }

  function store(value) {
    try {
      if (value) localStorage.setItem(storageKey, JSON.stringify(value));
      else localStorage.removeItem(storageKey);
    } catch (e) {
      // A full or closed storage keeps no resume point; the session runs on.
    }
  }

  const settingsKey = "radiocalc.settings";
  function loadSettings() {
    try {
      return JSON.parse(localStorage.getItem(settingsKey) || "{}");
    } catch (e) {
      return {};
    }
  }
  const settings = loadSettings();
  const letterRegions = /-(US|CA|MX|PH|CL|CO|VE|GT|CR|PA|DO|PR|SV)$/i;
  paper.value = settings.paper || (letterRegions.test(navigator.language || "") ? "letter" : "a4");
  paper.addEventListener("change", () => {
    settings.paper = paper.value;
    try {
      localStorage.setItem(settingsKey, JSON.stringify(settings));
    } catch (e) {
      // not kept
    }
  });

  // ---- a session: one run of the program -------------------------------------------------

  // `from`: the keys to replay (bytes) or null; `load`: {name, bytes} or null; `loadAt`: text.
  function Session(from) {
    const names = {
      printer: program + ".prn",
      keys: program + ".keys",
      network: program + ".s1p",
      sweep: program + "-sweep.s1p",
      twoPort: program + ".s2p",
    };
    const session = { dead: false, ended: false, shown: false, names, from, module: null };
    const keys = [];
    let next = 0;
    let sleeper = null;
    let keysSaved = -1;
    let dumpsAsked = false;
    const dumpsDone = new Set();
    const errors = [];
    const keptLoad = from.load ? { name: from.load.name, data: latin1(from.load.bytes) } : null;

    session.type = (codes) => {
      if (session.ended || session.dead) return;
      for (const c of codes) keys.push(c);
      if (sleeper) {
        const wake = sleeper;
        session.sleeper = sleeper = null;
        wake(keys.length - next);
      }
    };
    session.printScreen = (code) => {
      dumpsAsked = true;
      session.type([code]);
    };

    function saveKeys() {
      const FS = session.module.FS;
      let size;
      try {
        size = FS.stat(names.keys).size;
      } catch (e) {
        return;
      }
      if (size === keysSaved) return;
      keysSaved = size;
      store({ keys: latin1(FS.readFile(names.keys)), load: keptLoad, loadAt: from.loadAt || "",
        trace: !!from.trace });
    }

    function deliverDumps() {
      dumpsAsked = false;
      const FS = session.module.FS;
      for (const name of FS.readdir(".")) {
        if (!/-screen-\d+\.png$/.test(name) || dumpsDone.has(name)) continue;
        dumpsDone.add(name);
        download(name, FS.readFile(name), "image/png");
      }
    }

    function ended(status) {
      if (session.ended) return;
      session.ended = true;
      // The messages come after the last screen: wait until the program has written them.
      setTimeout(() => {
        const words = errors.join("\n");
        if (!session.shown) {
          // Refused at start: the words of the refusal, and nothing started.
          notice(words || program + " did not start (status " + status + ")", null, true);
          return;
        }
        if (session.dead) return;
        store(null);
        notice(
          program + " has ended" + (status ? " (status " + status + ")" : "") +
            (words ? ": " + words : "") + ".",
          [["New session", () => start({})]]
        );
      }, 0);
    }

    const handlers = {
      start(glyphsAt, count, printKey) {
        takeGlyphs(session.module.HEAPU8.subarray(glyphsAt, glyphsAt + count * 8));
        session.printKey = printKey;
      },
      show(cellsAt, bitmapAt, graphics, row, col, cursorShown, text) {
        if (session.dead) return;
        if (!session.shown) {
          session.shown = true;
          activate(session);
        }
        ++shows;
        drawScreen(session.module.HEAPU8, cellsAt, bitmapAt, graphics);
        if (shows === 1) {
          performance.mark("radiocalc-first-screen");
          // Focusing lays the page out: not before the program has drawn its first screen.
          keyboard.focus();
        }
        screen.cursorAt = [row, col];
        // The block stands where an answer is typed; at a key wait or a pause nothing is typed,
        // and a block there would cover the chart or the menu.
        screen.cursor.hidden = !cursorShown;
        placeCursor();
        showText(text, row);
        saveKeys();
        if (dumpsAsked) deliverDumps();
      },
      wait(ms, wake) {
        if (session.dead) return; // never woken: the old session is let go
        if (ms === -1) {
          if (next < keys.length) wake(keys.length - next);
          else session.sleeper = sleeper = wake;
        } else {
          setTimeout(() => {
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
        return -1;
      },
      printed(bytes) {
        if (!session.dead) showPrinted(bytes);
      },
      finish(status) {
        ended(status);
      },
    };

    const args = ["--printer", names.printer, "--keys-log", names.keys];
    if (from.keys) args.push("--keys", names.keys);
    if (hasLoad) {
      if (from.load) args.push("--load", from.load.name);
      if (from.load && from.loadAt) args.push("--load-at", from.loadAt);
      if (from.load) args.push("--sweep", names.sweep);
      if (from.load && from.trace) args.push("--trace");
      args.push("--touchstone", names.network, "--network", names.twoPort);
    }

    factory.then((make) =>
      make({
        noInitialRun: true,
        radiocalc: handlers,
        print: () => {},
        printErr: (line) => errors.push(line),
        onExit: (status) => ended(status),
        onAbort: (what) => {
          errors.push(program + ": internal error: " + what);
          ended(70);
        },
        locateFile: (path) => path,
        instantiateWasm(imports, receive) {
          compiled
            .then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)));
          return {};
        },
      })
    ).then((module) => {
      session.module = module;
      const FS = module.FS;
      FS.mkdir("/session");
      FS.chdir("/session");
      if (from.keys) FS.writeFile(names.keys, from.keys);
      if (from.load) FS.writeFile(from.load.name, from.load.bytes);
      module.callMain(args);
    });
    return session;
  }

  function activate(session) {
    if (active && active !== session) active.dead = true;
    active = session;
    screen.graphics = -1; // all of it anew
    printed.textContent = "";
    notice("");
  }

  function start(from) {
    notice("");
    return Session(from);
  }

  // ---- the text of the screen, for screen readers and copying ----------------------------

  const screenTextElement = $("screen-text");
  const currentLine = $("current-line");
  let lastLine = "";
  function showText(text, row) {
    if (text !== screenText) {
      screenText = text;
      screenTextElement.textContent = text;
    }
    const line = text.split("\n")[row - 1] || "";
    if (line !== lastLine) {
      lastLine = line;
      currentLine.textContent = line;
    }
  }

  function copyScreen() {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(screenText).catch(() => {});
    }
  }

  // ---- the printer panel -----------------------------------------------------------------

  let printedLine = null;
  function showPrinted(bytes) {
    for (const byte of bytes) {
      if (byte === 10 || byte === 12 || !printedLine) {
        printedLine = document.createElement("div");
        printedLine.textContent = byte === 12 ? "\u2014\u2014 new page \u2014\u2014" : "";
        printed.append(printedLine);
        if (printed.childElementCount > kPrinterPanelLines) printed.firstElementChild.remove();
        if (byte === 10 || byte === 12) {
          if (byte === 12) printedLine = null;
          continue;
        }
      }
      if (byte >= 32 && byte <= 126) printedLine.textContent += String.fromCharCode(byte);
    }
    printed.scrollTop = printed.scrollHeight;
  }

  // ---- the keyboard ----------------------------------------------------------------------

  function typeText(text) {
    const codes = [];
    for (const ch of text) {
      const c = ch.charCodeAt(0);
      if (c >= 32 && c <= 126) codes.push(c);
    }
    if (active && codes.length) active.type(codes);
  }

  // A paste is typed: its first line, no more than the machine's line takes.
  function paste(text) {
    const head = text.slice(0, kLineLength * 4);
    const end = head.search(/[\r\n]/);
    const line = end < 0 ? head : head.slice(0, end);
    const codes = [];
    for (let i = 0; i < line.length && codes.length < kLineLength; ++i) {
      const c = line.charCodeAt(i);
      if (c >= 32 && c <= 126) codes.push(c);
    }
    if (active && codes.length) active.type(codes);
  }

  const namedKeys = { Enter: 13, Backspace: 8, Escape: 27 };
  keyboard.addEventListener("keydown", (e) => {
    if (!active) return;
    if (e.key === "F12") {
      e.preventDefault();
      active.printScreen(active.printKey);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return; // copy, paste and the browser's own keys
    if (e.key in namedKeys) {
      e.preventDefault();
      active.type([namedKeys[e.key]]);
    } else if (e.key.length === 1) {
      e.preventDefault();
      typeText(e.key);
    }
  });
  // The on-screen keyboards of phones send text and deletions as input events, not key events.
  keyboard.addEventListener("beforeinput", (e) => {
    if (!active) return;
    if (e.inputType === "insertText" || e.inputType === "insertReplacementText") {
      typeText(e.data || "");
    } else if (e.inputType === "deleteContentBackward") {
      active.type([8]);
    } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
      active.type([13]);
    } else if (e.inputType !== "insertCompositionText") {
      return;
    }
    if (e.inputType !== "insertCompositionText") e.preventDefault();
  });
  keyboard.addEventListener("input", () => {
    if (keyboard.value && !keyboard.isComposing) {
      typeText(keyboard.value);
      keyboard.value = "";
    }
  });
  keyboard.addEventListener("compositionend", () => {
    typeText(keyboard.value);
    keyboard.value = "";
  });
  keyboard.addEventListener("paste", (e) => {
    e.preventDefault();
    paste(e.clipboardData ? e.clipboardData.getData("text/plain") : "");
  });
  keyboard.addEventListener("copy", (e) => {
    e.preventDefault();
    e.clipboardData.setData("text/plain", screenText);
  });

  // ---- the bar ---------------------------------------------------------------------------

  function fileOf(session, name) {
    try {
      return session.module.FS.readFile(name);
    } catch (e) {
      return null;
    }
  }

  function saveFile(name, saveAs, type, missing) {
    const bytes = active && active.module ? fileOf(active, name) : null;
    if (bytes) download(saveAs, bytes, type);
    else notice(missing);
  }

  function readFile(input, then) {
    const file = input.files && input.files[0];
    input.value = "";
    if (!file) return;
    file.arrayBuffer().then((buffer) => then(file.name, new Uint8Array(buffer)));
  }

  // The load and its frequencies of the running session, for the next one.
  const current = () =>
    active ? { load: active.from.load, loadAt: active.from.loadAt, trace: active.from.trace } : {};

  $("new-session").addEventListener("click", () => start(current()));
  $("open-session").addEventListener("change", (e) =>
    readFile(e.target, (name, bytes) => start(Object.assign(current(), { keys: bytes })))
  );
  $("save-session").addEventListener("click", () =>
    saveFile(program + ".keys", program + ".keys", "text/plain", "No keys typed yet.")
  );
  $("save-prn").addEventListener("click", () =>
    saveFile(program + ".prn", program + ".prn", "application/octet-stream", "Nothing printed yet.")
  );
  $("save-pdf").addEventListener("click", () =>
    saveFile(program + "-" + paper.value + ".pdf", program + ".pdf", "application/pdf", "Nothing printed yet.")
  );
  $("copy-screen").addEventListener("click", copyScreen);
  if (hasLoad) {
    $("load-group").hidden = false;
    $("load-at").value = settings.loadAt || "";
    $("open-load").addEventListener("change", (e) =>
      readFile(e.target, (name, bytes) =>
        start({
          load: { name: name.replace(/[\/\0]/g, "_"), bytes },
          loadAt: $("load-at").value.trim(),
          trace: $("trace").checked,
        })
      )
    );
    $("save-network").addEventListener("click", () => {
      const stem = active && active.from.load ? active.from.load.name.replace(/\.[^.]*$/, "") + "-matched" : "matched";
      saveFile(program + ".s1p", stem + ".s1p", "text/plain", "No network yet: enter the load first.");
    });
    $("save-sweep").addEventListener("click", () => {
      const stem = active && active.from.load ? active.from.load.name.replace(/\.[^.]*$/, "") : "";
      saveFile(program + "-sweep.s1p", stem + "-sweep.s1p", "text/plain",
        "The sweep needs a load file: open one first.");
    });
    $("save-two-port").addEventListener("click", () =>
      saveFile(program + ".s2p", "network.s2p", "text/plain", "No network yet: enter the load first.")
    );
  }

  $("program").textContent = program;
  document.title = program + " - radiocalc";
  $("app").hidden = false;
  new ResizeObserver(fitCanvas).observe(screen.stage);
  $("stage").addEventListener("pointerdown", () => keyboard.focus());

  // A session left running (a reload, a closed tab) is offered again where it stood.
  const left = loadStored();
  if (left && left.keys) {
    const from = {
      keys: bytesOf(left.keys),
      load: left.load ? { name: left.load.name, bytes: bytesOf(left.load.data) } : null,
      loadAt: left.loadAt || "",
      trace: !!left.trace,
    };
    keyboard.focus();
    notice("The last " + program + " session was left unfinished.", [
      ["Resume it", () => start(from)],
      ["Start afresh", () => {
        store(null);
        start({});
      }],
    ]);
  } else {
    start({});
  }

  // For the tests and benchmarks: the screen as drawn and the state of the session.
  window.radiocalcPage = {
    get active() {
      return active;
    },
    get scale() {
      return screen.scale;
    },
    get text() {
      return screenText;
    },
    // Waiting for a key with none left to take.
    get waiting() {
      return !!(active && active.sleeper);
    },
    get shows() {
      return shows;
    },
    get ended() {
      return !!(active && active.ended);
    },
    paste,
  };
})();
