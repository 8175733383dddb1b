// Figures of the browser build in headless Chromium, each beside a yardstick from the same run:
//   - the first frame after navigation (the page's first present, on the navigation's clock),
//     beside a bare page's first animation frame; as is and with the CPU slowed 4x; with the
//     desktop's start-up to its first frame (build/bench/startup/bench_startup, when built);
//   - frames that change pixels while Level_27 (6 x 6) is played by its stored solution (the
//     module's frame plus the copy to the canvas): median, p95, p99; as is and slowed 4x; the
//     dead-end check runs a slice a frame as in a player's game (?slices=1), not whole on one
//     frame as a playtest's trace needs it (SUSHI_BENCH_SLICES=0 measures that way); beside
//     the desktop's figure for the same play (build/bench/frames/bench_frames, when built).
//   node bench/web/page_bench.mjs [build-web/site] [--beside OTHER_SITE]
// SUSHI_BENCH_RATES=1,4 (the CPU slowdowns measured), SUSHI_BENCH_RUNS=3 (rounds of the first
// frame), SUSHI_BENCH_PLAY=0 (leave the level's play out: the first frame's figures only).
// With --beside, another build of the site (e.g. main's, copied aside) is measured in the same
// run, its runs taken in turn with this one's, and its figures printed after each of this one's.
// Goals: first frame <= 0.5 s (<= 1.0 s slowed); p95 <= 8 ms (<= 16 ms slowed).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { default: puppeteer } = await import(join(root, "web", "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js"));
const { serve } = await import(join(root, "web", "tools", "serve.mjs"));

const argv = process.argv.slice(2);
const besideAt = argv.indexOf("--beside");
const beside = besideAt >= 0 ? resolve(argv.splice(besideAt, 2)[1]) : null;
const site = resolve(argv[0] || join(root, "build-web", "site"));
const profile = mkdtempSync(join(tmpdir(), "sushi-page-bench-"));
const yardDir = mkdtempSync(join(tmpdir(), "sushi-page-yardstick-"));
writeFileSync(join(yardDir, "index.html"),
  "<!doctype html><canvas id=c width=1080 height=2400 style='width:100vw;height:100vh'></canvas><script>" +
  "requestAnimationFrame(()=>{const x=document.getElementById('c').getContext('2d');x.fillRect(0,0,1080,2400);" +
  "requestAnimationFrame(()=>{window.firstFrame=performance.now();});});</script>");

const { levelScript, phonePage, playedFrames } = await import(join(root, "bench", "web", "play.mjs"));
const script = levelScript(root);
const sites = beside ? [site, beside] : [site];
const scriptFiles = sites.map((dir) => join(dir, "bench-level27.script"));
for (const file of scriptFiles) writeFileSync(file, script);

const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args, userDataDir: profile });
const games = await Promise.all(sites.map((dir) => serve(dir)));
const named = (i) => (beside ? (i === 0 ? " [this build]" : ` [beside: ${beside}]`) : "");
const yard = await serve(yardDir);

const percentile = (values, p) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};
const ms = (v) => `${v.toFixed(2)} ms`;

// A fresh context per measure: no cache, no service worker, no database from before.
async function open(url, rate, waitFor) {
  const { context, page } = await phonePage(browser, rate);
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  await page.goto(url);
  await page.waitForFunction(waitFor, { timeout: 300000, polling: 100 });
  return { context, page, lines };
}

try {
  for (const rate of (process.env.SUSHI_BENCH_RATES || "1,4").split(",").map(Number)) {
    const label = rate === 1 ? "as is" : "CPU slowed 4x";
    const firsts = sites.map(() => []), yards = [], steps = sites.map(() => []);
    const runs = Number(process.env.SUSHI_BENCH_RUNS || 3);
    for (let i = 0; i < runs; i++) {
      for (let k = 0; k < sites.length; k++) {
        const g = await open(`http://127.0.0.1:${games[k].port}/?bench=1&sw=0`, rate, "window.sushiBench && window.sushiBench.first > 0");
        const at = await g.page.evaluate(() => ({ ...window.sushiBench.at, first: window.sushiBench.first }));
        firsts[k].push(at.first);
        steps[k].push(at);
        await g.context.close();
      }
      const y = await open(`http://127.0.0.1:${yard.port}/`, rate, "window.firstFrame > 0");
      yards.push(await y.page.evaluate(() => window.firstFrame));
      await y.context.close();
    }
    for (let k = 0; k < sites.length; k++) {
      console.log(`first frame after navigation (${label})${named(k)}: median ${ms(percentile(firsts[k], 0.5))}, ` +
        `worst ${ms(Math.max(...firsts[k]))} of ${runs} (goal ${rate === 1 ? 500 : 1000} ms); yardstick, a bare page's first frame: ` +
        `${ms(percentile(yards, 0.5))}`);
      console.log(`  each run, fastest first: ${[...firsts[k]].sort((a, b) => a - b).map((t) => t.toFixed(0)).join(", ")} ms`);
      // Where the time goes, each step's median moment after navigation.
      const moment = (step) => {
        const at = steps[k].map((a) => a[step]).filter((t) => t !== undefined);
        return at.length ? ms(percentile(at, 0.5)) : "(not marked)";
      };
      console.log(`  the page's script began at ${moment("script")}, the module fetched and compiled at ${moment("fetched")}, ` +
        `instantiated at ${moment("instantiated")}, it, the content and the saved game all in at ${moment("stored")}, ` +
        `the game booted at ${moment("booted")}, its first frame begun at ${moment("framed")}`);
    }

    // SUSHI_BENCH_PLAY=0: the first frame's figures only.
    for (let k = 0; k < sites.length && process.env.SUSHI_BENCH_PLAY !== "0"; k++) {
    const game = games[k];
    const play = await open(`http://127.0.0.1:${game.port}/?bench=1&sw=0&dev=1&slices=${process.env.SUSHI_BENCH_SLICES ?? 1}&script=bench-level27.script`, rate,
      "window.sushiBench && document.readyState === 'complete'");
    await play.page.waitForFunction(() => window.sushiPlaytestDone, { timeout: 300000, polling: 200 })
      .catch(() => {});
    // Each frame: [cost, module's part, pixels copied, game state, compose's part].
    const record = playedFrames(await play.page.evaluate(() => window.sushiBench.frames), (f) => f[3]).filter((f) => f[2] > 0);
    // The yardstick in the same page: putImageData of the whole frame, as the page copies it.
    const copy = await play.page.evaluate(() => {
      const canvas = document.getElementById("game");
      const context = canvas.getContext("2d");
      const image = new ImageData(canvas.width, canvas.height);
      const times = [];
      for (let i = 0; i < 30; i++) {
        const t0 = performance.now();
        context.putImageData(image, 0, 0);
        context.getImageData(0, 0, 1, 1);  // waits for the copy to land
        times.push(performance.now() - t0);
      }
      return times;
    });
    const ended = play.lines.find((l) => l.startsWith("playtest:") || l.startsWith("error:") || l.startsWith("stopped:"));
    await play.context.close();
    const frames = record.map((f) => f[0]);
    console.log(`frames that change pixels, Level_27 played (${label})${named(k)}: ${frames.length} frames, median ` +
      `${ms(percentile(frames, 0.5))}, p95 ${ms(percentile(frames, 0.95))} (goal ${rate === 1 ? 8 : 16} ms), ` +
      `p99 ${ms(percentile(frames, 0.99))}${ended ? ` [${ended}]` : ""}`);
    const step = record.map((f) => f[1] - f[4]), compose = record.map((f) => f[4]), copied = record.map((f) => f[0] - f[1]);
    const whole = record.filter((f) => f[2] >= 1080 * 2400).length;
    console.log(`  its parts: the game's step median ${ms(percentile(step, 0.5))}, p95 ${ms(percentile(step, 0.95))}; ` +
      `composing median ${ms(percentile(compose, 0.5))}, p95 ${ms(percentile(compose, 0.95))}; ` +
      `the copy to the canvas median ${ms(percentile(copied, 0.5))}, p95 ${ms(percentile(copied, 0.95))}; ${whole} frames copied whole`);
    console.log(`  yardstick, putImageData of a whole ${1080}x${2400} frame in the same page: median ${ms(percentile(copy, 0.5))}`);
    if (process.env.SUSHI_BENCH_DETAIL) {
      const worst = record.map((f, i) => [i, ...f]).sort((a, b) => b[1] - a[1]).slice(0, 25);
      for (const [i, total, mod, area, , comp] of worst) console.log(`    frame ${i}: ${ms(total)} (module ${ms(mod)}, compose ${ms(comp)}), ${area} px`);
    }
    }
  }
  const desktopToo = process.env.SUSHI_BENCH_PLAY !== "0";
  const startup = join(root, "build", "bench", "startup", "bench_startup");
  if (desktopToo && existsSync(startup)) {
    const out = JSON.parse(execFileSync(startup, ["--benchmark_format=json", "--benchmark_filter=BM_StartupToFirstFrame"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
    for (const b of out.benchmarks || []) {
      if (b.game_ms !== undefined)
        console.log(`desktop, start-up to the window's first frame (${b.name}): ${ms(b.game_ms)}; its yardstick, a bare SDL2 window: ${ms(b.bare_ms)}`);
    }
  }
  const desktop = join(root, "build", "bench", "frames", "bench_frames");
  if (!desktopToo) {
    // the first frame's figures only
  } else if (existsSync(desktop)) {
    const out = JSON.parse(execFileSync(desktop, ["--benchmark_format=json", "--benchmark_filter=BM_FramesLevel27"], { encoding: "utf8" }));
    for (const b of out.benchmarks || []) {
      if (b.median_ms !== undefined)
        console.log(`desktop, the same play composed by the renderer alone (${b.name}, every frame): median ${ms(b.median_ms)}, p99 ${ms(b.p99_ms)}; its yardstick ${ms(b.yardstick_ms)}`);
    }
  } else {
    console.log("desktop figure: build/bench/frames/bench_frames is not built (cmake --build build --target bench_frames)");
  }
} finally {
  await browser.close();
  for (const game of games) game.server.close();
  yard.server.close();
  for (const file of scriptFiles) rmSync(file, { force: true });
  rmSync(profile, { recursive: true, force: true });
  rmSync(yardDir, { recursive: true, force: true });
}
