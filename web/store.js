// The game's data folder kept in the browser's database: read into the module's in-memory
// /data before the game boots, each file written through as soon as the game reports that it
// replaced or moved it (after every save), and everything flushed again when the page hides.
// The game's own atomic write stays underneath, in memory; this store only mirrors its result.
// A record that is not a file's bytes is handed to the game as a damaged file's text, so the
// game keeps it aside and starts afresh exactly as it does with a damaged file on a disk.
import { Directory, File } from "./vendor/browser_wasi_shim/index.js";

const STORE = "files";

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = tx.onerror = () => reject(tx.error);
  });
}

// A record's value as the bytes of a file: bytes stay bytes; anything else (a damaged or
// foreign record) becomes text the game's reader rejects, naming the file.
function asBytes(value) {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  let text;
  try { text = typeof value === "string" ? value : JSON.stringify(value); } catch { text = String(value); }
  return new TextEncoder().encode("\u0000damaged record: " + String(text).slice(0, 200));
}

function entryAt(root, parts, create) {
  let dir = root;
  for (const part of parts) {
    let next = dir.contents.get(part);
    if (!next) {
      if (!create) return null;
      next = new Directory(new Map());
      dir.contents.set(part, next);
    }
    if (!(next instanceof Directory)) return null;
    dir = next;
  }
  return dir;
}

export class DataStore {
  constructor(root) {
    this.root = root;        // the Directory the module sees as /data
    this.db = null;
    this.failed = null;      // why the database could not be used, when it could not
    this.pending = Promise.resolve();
  }

  // Fills the folder from the database, which `opening` opens (a promise of it: the page opens
  // it as it is read: see index.html, which names the database and makes its STORE). Never throws:
  // without a usable database the game starts with an empty folder and says why on the console.
  async load(opening) {
    try {
      this.db = await opening;
      const tx = this.db.transaction(STORE, "readonly");
      const store = tx.objectStore(STORE);
      const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
      keys.forEach((key, i) => {
        if (typeof key !== "string" || key === "" || key.split("/").some((p) => p === "" || p === "." || p === "..")) {
          console.error(`store: ignored a record with the unusable name ${JSON.stringify(String(key))}`);
          return;
        }
        const parts = key.split("/");
        const dir = entryAt(this.root, parts.slice(0, -1), true);
        if (!dir) {
          console.error(`store: ignored '${key}': a file stands where its folder would be`);
          return;
        }
        dir.contents.set(parts[parts.length - 1], new File(asBytes(values[i])));
      });
    } catch (e) {
      this.failed = String(e && e.message ? e.message : e);
      this.db = null;
      console.error(`store: the saved game cannot be read from the browser's database (${this.failed}); playing from a fresh folder`);
    }
  }

  // The bytes of the file at `path` relative to /data, or null when there is none.
  read(path) {
    const parts = path.split("/");
    const dir = entryAt(this.root, parts.slice(0, -1), false);
    const file = dir && dir.contents.get(parts[parts.length - 1]);
    return file instanceof File ? file.data : null;
  }

  // Writes one file (or its absence) through; writes keep their order.
  changed(path) {
    const bytes = this.read(path);
    this.pending = this.pending.then(() => this.write([[path, bytes ? bytes.slice() : null]])).catch((e) => {
      console.error(`store: '${path}' could not be written to the browser's database: ${e && e.message ? e.message : e}`);
    });
    return this.pending;
  }

  // Every file of the folder, in one transaction.
  flush() {
    const all = [];
    const walk = (dir, prefix) => {
      for (const [name, entry] of dir.contents) {
        const path = prefix ? `${prefix}/${name}` : name;
        if (entry instanceof Directory) walk(entry, path);
        else if (entry instanceof File) all.push([path, entry.data.slice()]);
      }
    };
    walk(this.root, "");
    return this.write(all);
  }

  async write(entries) {
    if (!this.db || entries.length === 0) return;
    const tx = this.db.transaction(STORE, "readwrite");
    const store = tx.objectStore(STORE);
    for (const [path, bytes] of entries) {
      if (bytes) store.put(bytes, path);
      else store.delete(path);
    }
    await done(tx);
  }
}
