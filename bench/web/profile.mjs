// Where the browser build's time goes: a CPU profile of the page in headless Chromium (360x800
// CSS px x3, the CPU slowed as asked), printed as the functions with the most time of their own
// and with the most time including what they call. Two runs: the start-up to the first frame,
// and Level_27 played by its stored solution (as bench/web/page_bench.mjs plays it).
// The module needs its function names for the profile to name them: build it with
//   SUSHI_WEB_NAMES=1 bash scripts/web.sh
//   node bench/web/profile.mjs [build-web/site] [--rate 4] [--top 40] [--only start|play]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { default: puppeteer } = await import(join(root, "web", "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js"));
const { serve } = await import(join(root, "web", "tools", "serve.mjs"));

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  if (i < 0) return fallback;
  const value = argv[i + 1];
  argv.splice(i, 2);
  return value;
};
const rate = Number(option("--rate", "4"));
const top = Number(option("--top", "40"));
const only = option("--only", "");
// --callers NAME: also who calls the functions whose name holds NAME, with their time;
// --callees NAME: what they call.
const callersOf = option("--callers", "");
const calleesOf = option("--callees", "");
const site = resolve(argv[0] || join(root, "build-web", "site"));

const { levelScript, phonePage, playedFrames } = await import(join(root, "bench", "web", "play.mjs"));
const script = levelScript(root);
const scriptFile = join(site, "profile-level27.script");
writeFileSync(scriptFile, script);

const profileDir = mkdtempSync(join(tmpdir(), "sushi-page-profile-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${profileDir}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args, userDataDir: profileDir });
const game = await serve(site);

// Self and inclusive time per function (a function counted once per sample however often it
// recurs in the stack), in ms.
// With `keep` (a sample's moment on the page's clock, ms -> bool) only the samples it keeps.
function summarize(profile, keep = null, startedAt = 0) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => {
    const f = n.callFrame;
    const file = f.url ? f.url.split("/").pop() : "";
    return `${f.functionName || "(anonymous)"}${file && !file.endsWith(".wasm") ? ` [${file}]` : ""}`;
  };
  const self = new Map(), total = new Map(), callers = new Map(), callees = new Map();
  let all = 0, at = startedAt;
  for (let i = 0; i < profile.samples.length; i++) {
    at += profile.timeDeltas[i] / 1000;
    const dt = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    if (keep && !keep(at)) continue;
    all += dt;
    let id = profile.samples[i];
    const leaf = name(byId.get(id));
    self.set(leaf, (self.get(leaf) || 0) + dt);
    const seen = new Set();
    if (callersOf) {
      // The nearest frame named NAME in the stack, and the one above it.
      let at = id;
      while (at !== undefined && !name(byId.get(at)).includes(callersOf)) at = parent.get(at);
      if (at !== undefined) {
        const up = parent.get(at);
        const caller = up === undefined ? "(none)" : name(byId.get(up));
        callers.set(caller, (callers.get(caller) || 0) + dt);
      }
    }
    if (calleesOf) {
      // The frame just below the outermost one named NAME, or the NAME itself when it is the leaf.
      let below = null;
      for (let at = id, under = null; at !== undefined; under = at, at = parent.get(at)) {
        if (name(byId.get(at)).includes(calleesOf)) below = under === null ? "(its own code)" : name(byId.get(under));
      }
      if (below) callees.set(below, (callees.get(below) || 0) + dt);
    }
    while (id !== undefined) {
      const n = name(byId.get(id));
      if (!seen.has(n)) {
        seen.add(n);
        total.set(n, (total.get(n) || 0) + dt);
      }
      id = parent.get(id);
    }
  }
  return { self, total, callers, callees, all };
}

function print(title, { self, total, callers, callees, all }) {
  const rows = (m) => [...m].filter(([n]) => !/^\((root|program|idle)\)/.test(n)).sort((a, b) => b[1] - a[1]).slice(0, top);
  console.log(`\n== ${title}: ${all.toFixed(0)} ms sampled (idle ${(self.get("(idle)") || 0).toFixed(0)} ms, ` +
    `program ${(self.get("(program)") || 0).toFixed(0)} ms, garbage collection ${(self.get("(garbage collector)") || 0).toFixed(0)} ms)`);
  console.log("-- self time");
  for (const [n, t] of rows(self)) console.log(`${t.toFixed(1).padStart(9)} ms  ${(100 * t / all).toFixed(1).padStart(5)} %  ${n}`);
  console.log("-- including callees");
  for (const [n, t] of rows(total)) console.log(`${t.toFixed(1).padStart(9)} ms  ${(100 * t / all).toFixed(1).padStart(5)} %  ${n}`);
  for (const [list, what, of] of [[callers, "callers", callersOf], [callees, "callees", calleesOf]]) {
    if (!of) continue;
    console.log(`-- the ${what} of ${of}`);
    for (const [n, t] of rows(list)) console.log(`${t.toFixed(1).padStart(9)} ms  ${(100 * t / all).toFixed(1).padStart(5)} %  ${n}`);
  }
}

// The page's own figures (?bench=1) say when to profile: console.profile() and profileEnd()
// are called from inside the page, so the profile holds just that span.
//   start: from the document's start to the end of the first frame;
//   play: from the document's start to 1.5 s after Level_27 is completed; the frames the
//   figure counts are picked out of it afterwards, as page_bench.mjs picks them.
function watcher(span) {
  const LEVEL_COMPLETED = 3, AFTER = 90;
  let bench, done = -1;
  const begin = () => { window.sushiProfileAt = performance.now(); console.profile("span"); };
  // Each frame's span on the page's clock, its cost, the pixels it changed and the game's state.
  window.sushiFrameSpans = [];
  begin();
  Object.defineProperty(window, "sushiBench", {
    configurable: true,
    get: () => bench,
    set: (value) => {
      bench = value;
      let first = 0;
      Object.defineProperty(bench, "first", {
        get: () => first,
        set: (v) => { first = v; if (span === "start" && v > 0) console.profileEnd("span"); },
      });
      const push = bench.frames.push.bind(bench.frames);
      bench.frames.push = (f) => {
        const now = performance.now();
        window.sushiFrameSpans.push([now - f[0], now, f[0], f[2], f[3]]);
        if (span === "play" && done < 0 && f[3] === LEVEL_COMPLETED) done = bench.frames.length;
        if (span === "play" && done >= 0 && bench.frames.length === done + AFTER) console.profileEnd("span");
        return push(f);
      };
    },
  });
}

async function profiled(url, span, title) {
  const { context, page, cdp } = await phonePage(browser, rate);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  const finished = new Promise((done) => cdp.on("Profiler.consoleProfileFinished", (e) => done(e.profile)));
  await page.evaluateOnNewDocument(watcher, span);
  await page.goto(url);
  const profile = await finished;
  if (span === "play") {
    const { spans, startedAt } = await page.evaluate(() => ({ spans: window.sushiFrameSpans, startedAt: window.sushiProfileAt }));
    const changed = playedFrames(spans, (f) => f[4]).filter(([, , , area]) => area > 0);
    const within = (list) => (t) => list.some(([from, to]) => t >= from && t <= to);
    print(`${title}: the frames that change pixels (CPU slowed ${rate}x)`, summarize(profile, within(changed), startedAt));
    // The changed frames slower than the goal (16 ms slowed, 8 ms as is).
    const slow = changed.filter(([, , cost]) => cost > (rate > 1 ? 16 : 8));
    console.log(`\n${slow.length} of ${changed.length} changed frames over the goal; their costs: ` +
      slow.map(([, , cost, area]) => `${cost.toFixed(0)} ms/${(area / 1000).toFixed(0)}k px`).join(", "));
    print("the samples in those frames", summarize(profile, within(slow), startedAt));
  } else {
    print(`${title} (CPU slowed ${rate}x)`, summarize(profile));
  }
  await context.close();
}

try {
  if (only !== "play") {
    await profiled(`http://127.0.0.1:${game.port}/?bench=1&sw=0`, "start", "start-up to the end of the first frame");
  }
  if (only !== "start") {
    await profiled(`http://127.0.0.1:${game.port}/?bench=1&sw=0&dev=1&slices=1&script=profile-level27.script`, "play",
      "Level_27 played");
  }
} finally {
  await browser.close();
  game.server.close();
  rmSync(scriptFile, { force: true });
  rmSync(profileDir, { recursive: true, force: true });
}
