// Files in and out of the page: downloads, files the user opens, and the session file, which
// holds a whole session (its keys, its load file's bytes and its settings) in one JSON document.
// The downloads are named after the load file when there is one.

export function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The first file chosen in a file input, as {name, bytes}; the input is emptied for the next.
export function chosenFile(input) {
  const file = input.files && input.files[0];
  input.value = "";
  if (!file) return Promise.resolve(null);
  return file.arrayBuffer().then((buffer) => ({ name: file.name, bytes: new Uint8Array(buffer) }));
}

export const latin1 = (bytes) => {
  let s = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s;
};
export const bytesOf = (text) => {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i) & 255;
  return out;
};

// The stem the downloads are named after: the load file's name without its extension, else the
// program's.
export function stemOf(program, load) {
  if (!load) return program;
  return load.name.replace(/\.[^.]*$/, "") || program;
}

const kSessionMark = "radiocalc session";

// A session as a file: {program, keys (bytes), load ({name, bytes} or null), loadAt, trace}.
export function sessionFile(session) {
  return JSON.stringify({
    format: kSessionMark,
    version: 1,
    program: session.program,
    keys: latin1(session.keys),
    load: session.load ? { name: session.load.name, base64: btoa(latin1(session.load.bytes)) } : null,
    loadAt: session.loadAt || "",
    trace: !!session.trace,
  });
}

// What an opened session file holds: a session file gives the whole session, any other file is
// a keys file (the keys alone). Throws an Error with the reason for a session file that cannot
// be read.
export function readSessionFile(bytes) {
  let start = 0;
  while (start < bytes.length && (bytes[start] === 32 || bytes[start] === 9 || bytes[start] === 10 || bytes[start] === 13)) ++start;
  if (bytes[start] !== 0x7b) return { keys: bytes, whole: false };
  let doc;
  try {
    doc = JSON.parse(new TextDecoder().decode(bytes));
  } catch (e) {
    return { keys: bytes, whole: false }; // a keys file may begin with a brace
  }
  if (!doc || doc.format !== kSessionMark) return { keys: bytes, whole: false };
  if (doc.version !== 1 || typeof doc.program !== "string" || typeof doc.keys !== "string" ||
      (doc.load !== null && (typeof doc.load !== "object" || typeof doc.load.name !== "string" ||
                             typeof doc.load.base64 !== "string"))) {
    throw new Error("the session file cannot be read: it is damaged or of another version");
  }
  let load = null;
  if (doc.load) {
    try {
      load = { name: doc.load.name.replace(/[\/\0]/g, "_"), bytes: bytesOf(atob(doc.load.base64)) };
    } catch (e) {
      throw new Error("the session file's load is damaged");
    }
  }
  return {
    whole: true,
    program: doc.program,
    keys: bytesOf(doc.keys),
    load,
    loadAt: typeof doc.loadAt === "string" ? doc.loadAt : "",
    trace: doc.trace === true,
  };
}
