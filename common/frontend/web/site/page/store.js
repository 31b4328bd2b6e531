// The sessions kept in the browser (IndexedDB), so that a reload or a tab opened again resumes
// a design where it stood. One entry per session in "sessions" (its keys and settings, written
// again as keys are typed) and its load file's bytes once in "loads", so that a large load fits
// and a key does not store it again. Every tab runs its own session under its own id and holds
// a lock named after it while it runs: tabs never write each other's entries, and a session
// running in another tab is not offered for resuming. An entry that cannot be read (damaged, or
// not of this page) is dropped, and said so.

const kDatabase = "radiocalc";
const kVersion = 1;
const kKept = 6; // the unfinished sessions kept, the latest first
const lockName = (id) => "radiocalc-session-" + id;

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error("aborted"));
  });
}

function sound(entry, program) {
  return entry && typeof entry === "object" && typeof entry.id === "string" &&
    entry.format === 1 && entry.program === program && entry.keys instanceof Uint8Array &&
    typeof entry.updated === "number" && typeof entry.loadAt === "string" &&
    typeof entry.trace === "boolean" &&
    (entry.loadName === null || typeof entry.loadName === "string");
}

function openDatabase() {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(kDatabase, kVersion);
    r.onupgradeneeded = () => {
      const db = r.result;
      if (!db.objectStoreNames.contains("sessions")) db.createObjectStore("sessions", { keyPath: "id" });
      if (!db.objectStoreNames.contains("loads")) db.createObjectStore("loads");
    };
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error("blocked"));
  });
}

// The store, or one that keeps nothing when the browser keeps nothing. `said(text)` tells the
// user of data dropped.
export async function openStore(program, said) {
  let db = null;
  try {
    db = await openDatabase();
    if (!db.objectStoreNames.contains("sessions") || !db.objectStoreNames.contains("loads")) {
      throw new Error("foreign");
    }
  } catch (e) {
    // Not ours (another layout or version), or damaged: dropped and made again.
    if (db) db.close();
    db = null;
    try {
      await request(indexedDB.deleteDatabase(kDatabase));
      db = await openDatabase();
      said("The sessions kept in this browser could not be read and were dropped.");
    } catch (e2) {
      db = null;
    }
  }
  return makeStore(db, program, said);
}

function makeStore(db, program, said) {
  const store = { keeps: !!db };
  const tx = (names, mode) => db.transaction(names, mode);

  // The unfinished sessions not running in any tab, the latest first (only the latest few are
  // kept). Unreadable entries of this program are dropped.
  store.unfinished = async () => {
    if (!db) return [];
    let all;
    try {
      all = await request(tx(["sessions"], "readonly").objectStore("sessions").getAll());
    } catch (e) {
      return [];
    }
    const bad = [];
    const mine = [];
    for (const entry of all) {
      if (entry && entry.program && entry.program !== program && typeof entry.program === "string") continue;
      if (sound(entry, program)) mine.push(entry);
      else bad.push(entry && entry.id !== undefined ? entry.id : null);
    }
    const badKeys = bad.filter((id) => id !== null && (typeof id === "string" || typeof id === "number"));
    if (bad.length) {
      try {
        const t = tx(["sessions", "loads"], "readwrite");
        for (const id of badKeys) {
          t.objectStore("sessions").delete(id);
          t.objectStore("loads").delete(id);
        }
        await done(t);
      } catch (e) {
        // left; offered to nobody
      }
      said(bad.length === 1 ? "A kept " + program + " session could not be read and was dropped."
        : bad.length + " kept " + program + " sessions could not be read and were dropped.");
    }
    mine.sort((a, b) => b.updated - a.updated);
    for (const old of mine.slice(kKept)) store.drop(old.id);
    let held = new Set();
    try {
      if (navigator.locks) held = new Set((await navigator.locks.query()).held.map((l) => l.name));
    } catch (e) {
      // no locks: every session is offered
    }
    return mine.slice(0, kKept).filter((e) => !held.has(lockName(e.id)));
  };

  // The load file's bytes of a kept session, or null.
  store.load = async (id) => {
    if (!db) return null;
    try {
      const bytes = await request(tx(["loads"], "readonly").objectStore("loads").get(id));
      return bytes instanceof Uint8Array ? bytes : null;
    } catch (e) {
      return null;
    }
  };

  // A session begins: its entry, and its load once.
  store.begin = (entry, loadBytes) => {
    if (!db) return Promise.resolve();
    try {
      const t = tx(["sessions", "loads"], "readwrite");
      t.objectStore("sessions").put(entry);
      if (loadBytes) t.objectStore("loads").put(loadBytes, entry.id);
      return done(t).catch(() => {});
    } catch (e) {
      return Promise.resolve();
    }
  };

  // The keys typed so far, the entry's only change.
  store.keys = (entry) => {
    if (!db) return Promise.resolve();
    try {
      const t = tx(["sessions"], "readwrite");
      t.objectStore("sessions").put(entry);
      return done(t).catch(() => {});
    } catch (e) {
      return Promise.resolve();
    }
  };

  store.drop = (id) => {
    if (!db) return Promise.resolve();
    try {
      const t = tx(["sessions", "loads"], "readwrite");
      t.objectStore("sessions").delete(id);
      t.objectStore("loads").delete(id);
      return done(t).catch(() => {});
    } catch (e) {
      return Promise.resolve();
    }
  };

  // Held while the session runs in this tab; `release()` lets it go.
  store.hold = (id) => {
    let release = () => {};
    if (navigator.locks) {
      const held = new Promise((resolve) => {
        release = resolve;
      });
      navigator.locks.request(lockName(id), () => held).catch(() => {});
    }
    return () => release();
  };

  return store;
}
