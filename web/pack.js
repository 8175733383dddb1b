// Reads the content pack web/tools/build-site.mjs writes: the magic "SUSHIPK1", the index's
// length (4 bytes, little-endian), the index as JSON ([[path, size], ...]) and the files' bytes
// one after the other. The result is the folder tree the module sees as /content.
import { Directory, File } from "./vendor/browser_wasi_shim/index.js";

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
      if (!dir.has(part)) dir.set(part, new Directory(new Map()));
      dir = dir.get(part).contents;
    }
    dir.set(parts[parts.length - 1], new File(bytes.subarray(offset, offset + size), { readonly: true }));
    offset += size;
  }
  if (offset !== bytes.length) throw new Error("content.pack: its index does not match its size");
  return root;
}
