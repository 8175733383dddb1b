// Reads the content pack web/tools/build-site.mjs writes: the magic "SUSHIPK1", the index's
// length (4 bytes, little-endian), the index as JSON ([[path, size], ...]) and the files' bytes
// one after the other. The result is the folder tree the module sees as /content (opened with
// ContentRoot).
import { Directory, File, OpenDirectory, PreopenDirectory } from "./vendor/browser_wasi_shim/index.js";
import { Dirent } from "./vendor/browser_wasi_shim/wasi_defs.js";

// A listing read entry by entry from one copy of the folder's entries, taken as the listing
// starts, instead of a copy of them all for every entry read (the shim's way, which makes
// listing a folder of n files cost n copies of n entries: the hundred scenes at boot).
function listedReader(Base) {
  return class extends Base {
    fd_readdir_single(cookie) {
      if (cookie < 2n) {
        if (cookie === 0n) this.listing = null;
        return super.fd_readdir_single(cookie);
      }
      if (!this.listing) this.listing = Array.from(this.dir.contents.entries());
      const at = Number(cookie - 2n);
      if (at >= this.listing.length) return { ret: 0, dirent: null };
      const [name, entry] = this.listing[at];
      return { ret: 0, dirent: new Dirent(cookie + 1n, entry.ino, name, entry.stat().filetype) };
    }
  };
}
const ListedOpenDirectory = listedReader(OpenDirectory);
export const ContentRoot = listedReader(PreopenDirectory);

// A folder of the content pack: opened, it is listed as above.
class ContentFolder extends Directory {
  path_open() {
    return { ret: 0, fd_obj: new ListedOpenDirectory(this) };
  }
}

export function unpackContent(buffer) {
  const bytes = new Uint8Array(buffer);
  const magic = new TextDecoder().decode(bytes.subarray(0, 8));
  if (magic !== "SUSHIPK1") throw new Error("content.pack: not a content pack");
  const indexLength = new DataView(buffer).getUint32(8, true);
  const index = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + indexLength)));
  const root = new Map();
  let offset = 12 + indexLength;
  for (const [path, size] of index) {
    const parts = path.split("/");
    let dir = root;
    for (const part of parts.slice(0, -1)) {
      if (!dir.has(part)) dir.set(part, new ContentFolder(new Map()));
      dir = dir.get(part).contents;
    }
    dir.set(parts[parts.length - 1], new File(bytes.subarray(offset, offset + size), { readonly: true }));
    offset += size;
  }
  if (offset !== bytes.length) throw new Error("content.pack: its index does not match its size");
  return root;
}
