// The page test: the real site in headless Chromium (Debian's, driven by puppeteer-core) at
// 360 x 800 CSS px x3 with touch and a safe area, observed through the page's own trace
// (?trace=1 writes the playtest's trace lines to the console):
//   Level 1 played by touch to its completed screen; the ad after it shows and is closed by touch;
//   a reload continues at Level 2 from the browser's database; the network going off shows the
//   card and coming back closes it; a rotation reframes; with the server stopped the service
//   worker still serves the game.
//   node web/test/page-test.mjs build-web/site
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "../tools/serve.mjs";

const site = resolve(process.argv[2] || "build-web/site");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const TIMEOUT = 30000;
let passed = 0, failed = 0;

function check(name, ok, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok" : "FAILED"}: ${name}${ok || !detail ? "" : ` (${detail})`}`);
  return ok;
}

const profile = mkdtempSync(join(tmpdir(), "sushi-page-test-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
let { server, port } = await serve(site);
const origin = `http://127.0.0.1:${port}/`;

try {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 24, bottom: 34, left: 0, right: 0 } })
    .catch((e) => console.log(`note: no safe-area emulation in this Chromium (${e.message})`));

  // Every trace line of the page, parsed, in order; errors kept apart.
  let lines = [];
  const errors = [];
  page.on("console", (m) => {
    const text = m.text();
    if (m.type() === "error") errors.push(text);
    if (text.startsWith("{")) {
      try { lines.push(JSON.parse(text)); } catch { /* not a trace line */ }
    }
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  const waitLine = async (what, test, timeout = TIMEOUT) => {
    const end = Date.now() + timeout;
    for (;;) {
      const hit = lines.find(test);
      if (hit) return hit;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; errors: ${errors.slice(-3).join(" | ")}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  const state = (name) => (l) => l.event === "state" && JSON.stringify(l).includes(`"${name}"`);
  const since = (n, test) => (l, i) => i >= n && test(l);

  // A touch that presses, moves in steps and lifts, at canvas CSS pixels.
  const touch = async (from, to, steps = 6) => {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from.x, y: from.y }] });
    for (let i = 1; i <= steps; i++) {
      const t = i / steps;
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }] });
      await new Promise((r) => setTimeout(r, 16));
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  const point = (kind, ...a) => page.evaluate((kind, a) => window.sushiPoint(kind, ...a), kind, a);
  const tapButton = async (name) => {
    const end = Date.now() + TIMEOUT;
    for (;;) {
      const p = await point("button", name);
      if (p) return touch(p, p, 1);
      if (Date.now() > end) throw new Error(`the button '${name}' never took input`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const swipe = async (x, z, dx, dz) => {
    await waitLine("the board to take input", since(lines.length - 1, state("WAITING_INPUT")));
    const a = await point("board", x, z), b = await point("board", x + dx, z + dz);
    await touch(a, b);
    await waitLine("the swipe's board line", since(lines.length, (l) => l.event === "board"));
  };

  // ---- Level 1 by touch, and the ad after it ----------------------------------------------------
  const navigated = Date.now();
  await page.goto(`${origin}?trace=1`);
  await waitLine("the data line", (l) => l.event === "data");
  await waitLine("WAITING_INPUT", state("WAITING_INPUT"));
  console.log(`first playable state ${Date.now() - navigated} ms after navigation`);
  const screen = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height]);
  check("the canvas is the phone's 1080 x 2400 pixels", screen[0] === 1080 && screen[1] === 2400, screen.join("x"));
  await swipe(2, 0, 0, 1);
  await swipe(2, 2, -1, 0);
  check("Level 1 played by touch reaches its completed screen",
    !!(await waitLine("LEVEL_COMPLETED", state("LEVEL_COMPLETED"))));
  await tapButton("next");
  const opened = await waitLine("a full-screen ad", (l) => l.event === "ad" && l.status === "AdOpening");
  check("a full-screen ad shows after the next button", !!opened);
  await tapButton("ad_close");
  check("the ad closes by touch", !!(await waitLine("the ad to close", (l) => l.event === "ad" && l.status === "AdClosed")));
  await waitLine("Level 2", (l) => l.event === "board" && l.level === 1);

  // ---- A reload continues at Level 2 from the database ------------------------------------------
  lines = [];
  await page.reload();
  const board = await waitLine("the board after the reload", (l) => l.event === "board");
  check("a reload continues at Level 2 from the browser's database", board.level === 1, `level ${board.level}`);

  // ---- The network goes off and comes back ---------------------------------------------------------
  let n = lines.length;
  await page.setOfflineMode(true);
  const off = await waitLine("the network going off", since(n, (l) => l.event === "network"));
  const shownWithin = async (name, want, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      if (!!(await point("button", name)) === want) return true;
      if (Date.now() > end) return false;
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  // The card's retry button takes input while the card shows.
  const card = await shownWithin("offline_retry", true, 5000);
  check("the network going off shows the card", off.reachable === false && !!card, JSON.stringify(off));
  n = lines.length;
  await page.setOfflineMode(false);
  const on = await waitLine("the network coming back", since(n, (l) => l.event === "network"));
  const closed = await shownWithin("offline_retry", false, 5000);
  check("the network coming back closes the card", on.reachable === true && !!closed, JSON.stringify(on));

  // ---- A rotation reframes ----------------------------------------------------------------------------
  n = lines.length;
  await page.setViewport({ width: 800, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const camera = await waitLine("the camera reframing", since(n, (l) => l.event === "camera"), 5000).catch(() => null);
  const turned = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height]);
  check("a rotation reframes the game", !!camera && turned[0] === 2400 && turned[1] === 1080, `${turned.join("x")}, camera ${!!camera}`);
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

  // ---- The service worker serves the game with the server stopped ------------------------------------
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await new Promise((r) => server.close(r));
  server = null;
  lines = [];
  await page.reload();
  check("with the server stopped the service worker serves the game",
    !!(await waitLine("WAITING_INPUT offline", state("WAITING_INPUT"))));
  check("the page wrote no error", errors.length === 0, errors.slice(0, 3).join(" | "));
} catch (e) {
  check("the page test ran to its end", false, e.message);
} finally {
  await browser.close();
  if (server) server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
