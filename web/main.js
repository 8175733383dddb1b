// The page's start-up and glue, the third part of the browser build (beside
// platform/backend/web, the C++ front-end, and app/web/WebMain.cpp, the module's functions):
// it fills the module's folders (/content from the content pack, /data from the browser's
// database), boots the game, and then only moves things across: animation frame times, pointer,
// key, resize, visibility and network events in; the changed rectangle of pixels, sounds,
// vibrations and file changes out. Nothing of the game is decided here.
import { WASI, File, OpenFile, PreopenDirectory, ConsoleStdout } from "./vendor/browser_wasi_shim/index.js";
import { DataStore } from "./store.js";
import { Sound } from "./sound.js";
import { ContentRoot, unpackContent } from "./pack.js";

const params = new URLSearchParams(location.search);
const tracing = params.get("trace") === "1";
// ?script=URL: a playtest script from the site drives the game frame by frame, in a fresh data
// folder the page does not keep (the player's progress is left alone).
const scriptUrl = params.get("script");
const development = params.get("dev") === "1";
// ?slices=1 with ?script=: the script's play keeps a player's timing of the services that run a
// slice a frame (the dead-end check), instead of answering whole on the next frame as a headless
// run does; bench/web plays so, as its frames must be a player's.
const playerTiming = params.get("slices") === "1";
// ?bench=1: the page keeps its own figures for bench/web (the start-up's moments, the first
// frame's, and each later frame's cost, parts, pixels copied and game state), in
// window.sushiBench.
const bench = params.get("bench") === "1" ? (window.sushiBench = { first: 0, frames: [], at: {} }) : null;
// The moments of the start-up's steps, for the figures.
const mark = (step) => { if (bench) bench.at[step] = performance.now(); };
const canvas = document.getElementById("game");
const context = canvas.getContext("2d", { alpha: false });
const decoder = new TextDecoder();
const encoder = new TextEncoder();

const page = { exports: null, memory: null, store: null, sound: null, version: "", stopped: false, image: null };

function text(at, length) {
  return decoder.decode(new Uint8Array(page.memory.buffer, at, length));
}

function cString(at) {
  const bytes = new Uint8Array(page.memory.buffer, at);
  return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The error that escaped the game, as the module kept it.
function moduleError() {
  const error = new Error(cString(page.exports.sushi_crash_message()));
  error.name = cString(page.exports.sushi_crash_type());
  return error;
}

// ---- Crash records: a trap of the module or an error nothing caught ends the game as a crash
// does on the desktop; the record (the crash log's line format) is sent at the next start.
function recordCrash(error, fallbackMessage) {
  if (page.stopped) return;
  page.stopped = true;
  const name = (error instanceof Error && error.name) || "Error";
  const record = {
    type: "crash",
    error_type: error instanceof WebAssembly.RuntimeError ? `WebAssembly.RuntimeError` : name,
    // A thrown value need not be an Error (the WASI shim throws strings).
    message: String(error instanceof Error ? error.message || fallbackMessage : error ?? fallbackMessage ?? "unknown error"),
    fatal: true,
    signal: "",
    time: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
    version: page.version || "1.0.0",
    stack: String((error && error.stack) || "").split("\n").map((l) => l.trim()).filter((l) => l.startsWith("at ")).slice(0, 32),
  };
  console.error(`crash: ${record.error_type}: ${record.message}`);
  if (page.store) {
    const old = page.store.read("crashes.jsonl");
    const line = encoder.encode(JSON.stringify(record) + "\n");
    const bytes = new Uint8Array((old ? old.length : 0) + line.length);
    if (old) bytes.set(old);
    bytes.set(line, old ? old.length : 0);
    page.dataRoot.contents.set("crashes.jsonl", new File(bytes));
    page.store.changed("crashes.jsonl");
  }
  const note = document.createElement("div");
  note.id = "stopped";
  note.textContent = "The game stopped. Reload the page to play on.";
  document.body.appendChild(note);
}
addEventListener("error", (e) => recordCrash(e.error, `${e.message} (${e.filename}:${e.lineno})`));
addEventListener("unhandledrejection", (e) => recordCrash(e.reason, `unhandled rejection: ${String(e.reason)}`));

// ---- The page's functions the module imports -------------------------------------------------
const imports = {
  page_sound(effect, volume) { page.sound && page.sound.play(effect, volume); },
  page_vibrate(ms) { if (navigator.vibrate) navigator.vibrate(ms); },
  page_file_changed(at, length) {
    const path = text(at, length);
    if (page.store && path.startsWith("/data/")) page.store.changed(path.slice("/data/".length));
  },
  page_shot(at, length) { shot(text(at, length)); },
};

// A PNG the game wrote: logged as base64 with ?trace=1, offered for download otherwise.
function shot(path) {
  const file = page.readFile(path);
  if (!file) return console.error(`shot: '${path}' was not written`);
  if (tracing) {
    let binary = "";
    for (let i = 0; i < file.length; i += 0x8000) binary += String.fromCharCode(...file.subarray(i, i + 0x8000));
    console.log(`shot ${path} ${btoa(binary)}`);
    return;
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([file], { type: "image/png" }));
  link.download = path.split("/").pop();
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- Screen -------------------------------------------------------------------------------------
const safe = document.getElementById("safe");
function resize() {
  const box = canvas.getBoundingClientRect();
  const style = getComputedStyle(safe);
  const inset = (side) => parseFloat(style.getPropertyValue(`padding-${side}`)) || 0;
  page.exports.sushi_resize(box.width, box.height, devicePixelRatio || 1, inset("left"), inset("top"), inset("right"), inset("bottom"));
}

function present(info) {
  const [, width, height, x0, y0, x1, y1, pixels] = info;
  const buffer = page.memory.buffer;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // The module's frame itself, seen as image data: putImageData copies only the changed parts.
  if (!page.image || page.image.data.buffer !== buffer || page.image.data.byteOffset !== pixels ||
      page.image.width !== width || page.image.height !== height) {
    page.image = new ImageData(new Uint8ClampedArray(buffer, pixels, width * height * 4), width, height);
  }
  const count = info[9];
  if (count <= 0) return context.putImageData(page.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
  const rects = new Int32Array(buffer, info[10], count * 4);
  for (let i = 0; i < count * 4; i += 4) {
    context.putImageData(page.image, 0, 0, rects[i], rects[i + 1], rects[i + 2] - rects[i], rects[i + 3] - rects[i + 1]);
  }
}

function frame(time) {
  if (page.stopped) return;
  const started = bench ? performance.now() : 0;
  const at = page.exports.sushi_frame(time);
  if (at === 0) return recordCrash(moduleError());
  const info = new Int32Array(page.memory.buffer, at, 11);
  const stepped = bench ? performance.now() : 0;
  if (info[0]) present(info);
  if (bench) {
    const now = performance.now();
    if (!bench.first) bench.at.framed = started;  // the first frame's own start
    if (info[0] && !bench.first) bench.first = now;
    // Every frame after the first: what it cost, the module's part of it, the pixels it copied
    // (0 when nothing changed), the game's state and the compose's part of the module's.
    else if (bench.first) {
      const area = info[0] ? (info[5] - info[3]) * (info[6] - info[4]) : 0;
      bench.frames.push([now - started, stepped - started, area, page.exports.sushi_state(), info[8] / 1000]);
    }
  }
  if (page.onFrame) page.onFrame(time);
  requestAnimationFrame(frame);
}

// ---- Input ----------------------------------------------------------------------------------------
const PHASES = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 };
function pointer(e) {
  if (page.stopped) return;
  const box = canvas.getBoundingClientRect();
  if (e.type === "pointerdown") {
    canvas.setPointerCapture(e.pointerId);
    page.sound.unlock();
    enterFullScreen();
  }
  page.exports.sushi_pointer(e.pointerId, PHASES[e.type], e.clientX - box.left, e.clientY - box.top, e.timeStamp);
  e.preventDefault();
}

const KEYS = { ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Enter: "Return", " ": "Space",
               Tab: "Tab", Escape: "Escape", Backspace: "Backspace", PageUp: "PageUp", PageDown: "PageDown",
               Home: "Home", End: "End" };
function key(e) {
  if (e.repeat || e.ctrlKey || e.metaKey || e.altKey) return;
  const name = KEYS[e.key] || (/^[a-z]$/i.test(e.key) ? e.key.toUpperCase() : /^[0-9]$/.test(e.key) ? e.key : null);
  if (!name) return;
  page.sound.unlock();
  const bytes = encoder.encode(name);
  const at = page.exports.sushi_alloc(bytes.length);
  new Uint8Array(page.memory.buffer, at, bytes.length).set(bytes);
  page.exports.sushi_key(at, bytes.length, e.shiftKey ? 1 : 0);
  page.exports.sushi_free(at);
  e.preventDefault();
}

// On a phone the game takes the whole screen in portrait at the first touch (an installed app
// already has it from its manifest).
function enterFullScreen() {
  if (page.fullScreenTried || navigator.webdriver || !matchMedia("(pointer: coarse)").matches) return;
  page.fullScreenTried = true;
  if (matchMedia("(display-mode: fullscreen)").matches || !document.documentElement.requestFullscreen) return;
  document.documentElement.requestFullscreen({ navigationUI: "hide" })
    .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
    .catch(() => {});
}

// ---- Network -------------------------------------------------------------------------------------
// What the game sees: navigator.onLine, and while that says online, whether this site answers.
// A phone on a network that reaches nothing (or a site served by its worker alone) still says
// online; a small request that no cache answers tells. While the site does not answer it is
// asked again every few seconds; an offline event says offline at once.
const PROBE_MS = 5000;
const network = { timer: 0, asking: false };
function watchNetwork() {
  page.exports.sushi_online(navigator.onLine ? 1 : 0);
  addEventListener("offline", () => {
    clearTimeout(network.timer);
    page.exports.sushi_online(0);
  });
  addEventListener("online", askSite);
  if (navigator.onLine) askSite();
}

async function askSite() {
  if (network.asking) return;
  network.asking = true;
  clearTimeout(network.timer);
  let answered = false;
  try {
    // HEAD: the service worker answers only GET, and no-store keeps the browser's cache out.
    await fetch("manifest.webmanifest", { method: "HEAD", cache: "no-store", signal: AbortSignal.timeout(PROBE_MS) });
    answered = true;
  } catch {
    answered = false;
  }
  network.asking = false;
  if (!navigator.onLine) return;  // an offline event came meanwhile and said so
  page.exports.sushi_online(answered ? 1 : 0);
  if (!answered) network.timer = setTimeout(askSite, PROBE_MS);
}

// A playtest script from this site only: a path on the same origin, never another site's file.
async function fetchScript(path) {
  const url = new URL(path, location.href);
  if (url.origin !== location.origin) throw new Error(`script: '${path}' is not on this site`);
  const response = await fetch(url);
  if (!response.ok) throw new Error(`script: '${path}': ${response.status} ${response.statusText}`);
  return response.text();
}

// ---- Start -----------------------------------------------------------------------------------------
async function start() {
  mark("script");
  const data = new PreopenDirectory("/data", new Map());
  const scratch = new PreopenDirectory("/tmp", new Map());
  page.dataRoot = data.dir;
  page.store = new DataStore(data.dir);
  page.readFile = (path) => {
    if (path.startsWith("/data/")) return page.store.read(path.slice(6));
    const file = path.startsWith("/tmp/") ? scratch.dir.contents.get(path.slice(5)) : null;
    return file instanceof File ? file.data : null;
  };
  // All at once: the module compiled as it streams in and the content pack (both begun by
  // index.html as it was read), the playtest script, and the saved game read from the database
  // (a playtest starts from a fresh folder). The module is instantiated, its static data made,
  // as soon as it and the content are in, while the database may still be read: nothing before
  // the boot reads /data.
  const instantiated = Promise.all([window.sushiEarly.content, window.sushiEarly.module]).then(async ([content, module]) => {
    if (bench) bench.at.fetched = window.sushiEarly.compiled;
    const fds = [
      new OpenFile(new File([])),
      ConsoleStdout.lineBuffered((line) => { console.log(line); if (line.startsWith("playtest:")) window.sushiPlaytestDone = true; }),
      // The game's standard error: its errors, and the log's other lines as the desktop echoes them.
      ConsoleStdout.lineBuffered((line) => {
        if (/^(error|stopped):/.test(line)) console.error(line);
        else console.info(line);
        if (/^(stopped|error): line \d+:/.test(line)) window.sushiPlaytestDone = true;
      }),
      new ContentRoot("/content", unpackContent(content)),
      data,
      scratch,
    ];
    // The game's fonts ship in the content pack.
    const wasi = new WASI(["sushi"], ["SUSHI_FONT_DIR=/content/fonts"], fds, { debug: false });
    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport, sushi: imports });
    wasi.initialize(instance);
    mark("instantiated");
    return instance;
  });
  const [instance, script] = await Promise.all([
    instantiated,
    scriptUrl ? fetchScript(scriptUrl) : null,
    scriptUrl ? null : page.store.load(window.sushiEarly.database),
  ]);
  mark("stored");
  page.exports = instance.exports;
  page.memory = instance.exports.memory;
  page.sound = new Sound(page.exports, page.memory);

  const status = page.exports.sushi_boot((development ? 1 : 0) | (tracing ? 2 : 0) | (script ? 4 : 0) | (script && playerTiming ? 8 : 0));
  mark("booted");
  if (status === 3) return recordCrash(moduleError());
  if (status !== 0) throw new Error(`the game could not start (status ${status}); see the errors above`);
  if (script) {
    const bytes = encoder.encode(script);
    const at = page.exports.sushi_alloc(bytes.length);
    new Uint8Array(page.memory.buffer, at, bytes.length).set(bytes);
    const parsed = page.exports.sushi_script(at, bytes.length);
    page.exports.sushi_free(at);
    if (parsed !== 0) console.error(`script: ${scriptUrl} was not run`);
  }
  page.version = cString(page.exports.sushi_version());

  resize();
  // A playtest is reachable until its script says otherwise, as a headless run is.
  if (script) page.exports.sushi_online(1);
  else watchNetwork();
  addEventListener("resize", resize);
  if (window.visualViewport) visualViewport.addEventListener("resize", resize);
  if (screen.orientation) screen.orientation.addEventListener("change", resize);
  for (const type of Object.keys(PHASES)) canvas.addEventListener(type, pointer);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  addEventListener("keydown", key);
  document.addEventListener("visibilitychange", () => {
    page.exports.sushi_visibility(document.hidden ? 1 : 0);
    page.sound.suspend(document.hidden);
    if (document.hidden) page.store.flush();
  });
  addEventListener("pagehide", () => page.store.flush());

  // For tests and tools driving the real page: where on the canvas (CSS px) the board point
  // (x, 0, z) or the named button is, or null (no board, or the button takes no input now).
  window.sushiPoint = (kind, a, b) => {
    let at;
    if (kind === "board") {
      at = page.exports.sushi_board_point(a, b);
    } else {
      const bytes = encoder.encode(String(a));
      const name = page.exports.sushi_alloc(bytes.length);
      new Uint8Array(page.memory.buffer, name, bytes.length).set(bytes);
      at = page.exports.sushi_button_point(name, bytes.length);
      page.exports.sushi_free(name);
    }
    const view = new DataView(page.memory.buffer, at, 24);
    if (!view.getInt32(0, true)) return null;
    const box = canvas.getBoundingClientRect();
    return { x: box.left + view.getFloat64(8, true), y: box.top + view.getFloat64(16, true) };
  };

  // The first frame at once (its pixels show at the next paint), the others on animation frames.
  frame(performance.now());
}

if ("serviceWorker" in navigator && params.get("sw") !== "0") {
  navigator.serviceWorker.register("sw.js").catch((e) => console.error(`service worker: ${e.message}`));
}
start().catch((e) => recordCrash(e));
