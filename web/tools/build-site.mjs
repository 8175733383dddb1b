// Assembles the browser build's site from the built module and the sources under web/:
//   node web/tools/build-site.mjs --wasm build-web/app/web/sushi-web.wasm --out build-web/site
// It writes the page and its scripts, the WASI shim (from node_modules), the module, the content
// pack of content/ (see web/pack.js for its format), the manifest, the icons drawn by the
// module's own art (its sushi_icon, run here under Node's WASI) and the service worker with
// this build's file list and hash. Nothing is fetched.
import { createHash } from "node:crypto";
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { WASI } from "node:wasi";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const root = resolve(web, "..");

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback !== undefined) return fallback;
  console.error(`error: build-site.mjs needs ${name} (usage: --wasm FILE --out DIR [--content DIR])`);
  process.exit(2);
}
const wasmPath = resolve(argument("--wasm"));
const out = resolve(argument("--out"));
const contentDir = resolve(argument("--content", join(root, "content")));

const PAGE_FILES = ["index.html", "main.js", "store.js", "sound.js", "pack.js", "manifest.webmanifest"];
const shim = join(web, "node_modules", "@bjorn3", "browser_wasi_shim", "dist");
try {
  statSync(shim);
} catch {
  console.error(`error: ${shim} is missing: run 'npm ci' in web/ first`);
  process.exit(2);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, "icons"), { recursive: true });
for (const f of PAGE_FILES) cpSync(join(web, f), join(out, f));
cpSync(shim, join(out, "vendor", "browser_wasi_shim"), { recursive: true, filter: (p) => !p.endsWith(".tsbuildinfo") });
cpSync(wasmPath, join(out, "sushi-web.wasm"));

// The content pack: every file of the content folder but its documentation.
function files(dir) {
  return readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1)).flatMap((e) => {
    const p = join(dir, e.name);
    if (e.isDirectory()) return files(p);
    return e.isFile() && !e.name.endsWith(".md") ? [p] : [];
  });
}
const packed = files(contentDir).map((p) => [relative(contentDir, p).split("\\").join("/"), readFileSync(p)]);
const index = Buffer.from(JSON.stringify(packed.map(([p, b]) => [p, b.length])));
const header = Buffer.alloc(12);
header.write("SUSHIPK1", 0, "latin1");
header.writeUInt32LE(index.length, 8);
writeFileSync(join(out, "content.pack"), Buffer.concat([header, index, ...packed.map(([, b]) => b)]));

// The icons, drawn by the module itself.
const wasi = new WASI({ version: "preview1", args: ["sushi-icon"], env: {}, preopens: { "/icons": join(out, "icons") } });
const stubs = { page_sound() {}, page_vibrate() {}, page_file_changed() {}, page_shot() {} };
const { instance } = await WebAssembly.instantiate(readFileSync(wasmPath), { wasi_snapshot_preview1: wasi.wasiImport, sushi: stubs });
wasi.initialize(instance);
const exports = instance.exports;
for (const [name, size, maskable] of [["icon-192.png", 192, 0], ["icon-512.png", 512, 0], ["icon-maskable-512.png", 512, 1]]) {
  const path = Buffer.from(`/icons/${name}`);
  const at = exports.sushi_alloc(path.length);
  new Uint8Array(exports.memory.buffer, at, path.length).set(path);
  const status = exports.sushi_icon(at, path.length, size, maskable);
  exports.sushi_free(at);
  if (status !== 0) {
    console.error(`error: the module could not draw ${name}`);
    process.exit(1);
  }
}

// The service worker, with every file of the site and a hash of them all.
const site = files(out).map((p) => relative(out, p).split("\\").join("/")).filter((p) => p !== "sw.js");
const hash = createHash("sha256");
for (const p of site) hash.update(p).update(readFileSync(join(out, p)));
const list = ["./", ...site.map((p) => `./${p}`)];
const worker = readFileSync(join(web, "sw.js"), "utf8")
  .replace("__BUILD__", hash.digest("hex").slice(0, 16))
  .replace("__FILES__", JSON.stringify(list, null, 2));
writeFileSync(join(out, "sw.js"), worker);
console.log(`site: ${out} (${site.length + 1} files)`);
