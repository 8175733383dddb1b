// The page test: the real site in headless Chromium (Debian's, driven by puppeteer-core) at
// 360 x 800 CSS px x3 with touch and a safe area, observed through the page's own trace
// (?trace=1 writes the playtest's trace lines to the console):
//   a playtest script from the site plays the page, which writes the trace and a shot;
//   the manifest is installable and its icons decode;
//   Level 1 played by touch to its completed screen; the ad after it shows and is closed by touch;
//   a reload continues at Level 2 from the browser's database; the network going off shows the
//   card and coming back closes it; a rotation reframes; the toolbar keeps clear of the safe
//   area; with no network and the server stopped the service worker still serves the game, with
//   the offline card over it; without a usable database the game still plays, from a fresh folder.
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

const began = Date.now();
function check(name, ok, detail = "") {
  if (ok) passed++;
  else failed++;
  const at = ((Date.now() - began) / 1000).toFixed(1);
  console.log(`${ok ? "ok" : "FAILED"}: ${name}${ok || !detail ? "" : ` (${detail})`} [${at} s]`);
  return ok;
}

const profile = mkdtempSync(join(tmpdir(), "sushi-page-test-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
// A playtest script on the site, for the page run as a playtest.
const scriptName = "page-test.script";
const served = { [`/${scriptName}`]: "until WAITING_INPUT\nswipe 2 0 up\nswipe 2 2 left\nuntil LEVEL_COMPLETED\nshot done.png\n" };
let { server, port } = await serve(site, 0, served);
const origin = `http://127.0.0.1:${port}/`;

try {
  // ---- The page as a playtest: ?script= plays the script, ?trace=1 writes the trace and the shot --
  {
    const context = await browser.createBrowserContext();
    const run = await context.newPage();
    await run.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const out = [];
    let ended;
    const end = new Promise((resolve) => (ended = resolve));
    run.on("console", (m) => {
      out.push(m.text());
      if (/^(playtest|stopped|error):/.test(m.text())) ended(m.text());
    });
    await run.goto(`${origin}?trace=1&sw=0&script=${scriptName}`);
    const last = await Promise.race([end, new Promise((r) => setTimeout(() => r("no end within the timeout"), 2 * TIMEOUT))]);
    const trace = out.filter((t) => t.startsWith("{")).map((t) => { try { return JSON.parse(t); } catch { return {}; } });
    const data = trace.find((l) => l.event === "data");
    check("a script from the site plays the page to the completed screen in a fresh data folder",
      last === "playtest: the script ran to its end" && !!data && data.temporary === true &&
      trace.some((l) => l.event === "state" && l.value === "LEVEL_COMPLETED"), `${last}; data ${JSON.stringify(data)}`);
    const shot = out.find((t) => t.startsWith("shot "));
    const png = shot ? Buffer.from(shot.split(" ")[2] || "", "base64") : Buffer.alloc(0);
    const size = png.length >= 24 ? `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}` : "none";
    check("the script's shot is on the console as a PNG of the phone's screen",
      png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) && size === "1080x2400",
      `${png.length} bytes, ${size}`);
    await context.close();
  }

  // ---- A browser whose database cannot be opened: the game plays from a fresh folder and says why --
  {
    const context = await browser.createBrowserContext();
    const run = await context.newPage();
    await run.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await run.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => { throw new DOMException("refused by the page test", "SecurityError"); };
    });
    const out = [], failures = [];
    run.on("console", (m) => out.push(m.text()));
    run.on("pageerror", (e) => failures.push(String(e)));
    await run.goto(`${origin}?trace=1&sw=0`);
    const end = Date.now() + TIMEOUT;
    const playing = () => out.some((t) => t.startsWith("{") && /"event":"state","value":"WAITING_INPUT"/.test(t.replace(/\s/g, "")));
    while (!playing() && !out.some((t) => t.startsWith("crash:")) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
    const said = out.find((t) => t.startsWith("store: the saved game cannot be read"));
    check("without a usable database the game plays from a fresh folder and says why", playing() && !!said && failures.length === 0,
      `${said || "no word of the database"}; ${out.filter((t) => /^(crash|error)/.test(t)).concat(failures).slice(0, 3).join(" | ")}`);
    await context.close();
  }

  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 24, bottom: 34, left: 0, right: 0 } })
    .catch((e) => console.log(`note: no safe-area emulation in this Chromium (${e.message})`));

  // Every trace line of the page, parsed, in order; errors kept apart.
  let lines = [];
  const errors = [];
  let networkOff = false;
  page.on("console", (m) => {
    const text = m.text();
    // With the network off, what the page cannot fetch is the browser's own note, not an error.
    if (m.type() === "error" && !(networkOff && /^Failed to load resource: net::/.test(text))) errors.push(text);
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
  const state = (name) => (l) => l.event === "state" && l.value === name;
  const since = (n, test) => (l, i) => i >= n && test(l);
  // The game's state now: the value of the last state line.
  const current = () => {
    for (let i = lines.length - 1; i >= 0; i--) if (lines[i].event === "state") return lines[i].value;
    return null;
  };
  const waitState = async (name, timeout = TIMEOUT) => {
    const end = Date.now() + timeout;
    while (current() !== name) {
      if (Date.now() > end) throw new Error(`timed out waiting for the state ${name} (it is ${current()}); errors: ${errors.slice(-3).join(" | ")}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  };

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
  // Where the named button is once it takes input.
  const pressable = async (name) => {
    const end = Date.now() + TIMEOUT;
    for (;;) {
      const p = await point("button", name);
      if (p) return p;
      if (Date.now() > end) throw new Error(`the button '${name}' never took input`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const tapButton = async (name) => {
    const p = await pressable(name);
    return touch(p, p, 1);
  };
  const swipe = async (x, z, dx, dz) => {
    await waitState("WAITING_INPUT");
    const n = lines.length;
    const a = await point("board", x, z), b = await point("board", x + dx, z + dz);
    await touch(a, b);
    await waitLine("the swipe's board line", since(n, (l) => l.event === "board"));
  };

  // ---- Level 1 by touch, and the ad after it ----------------------------------------------------
  await page.goto(`${origin}?trace=1`);
  await waitLine("the data line", (l) => l.event === "data");
  await waitLine("WAITING_INPUT", state("WAITING_INPUT"));
  const screen = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height]);
  check("the canvas is the phone's 1080 x 2400 pixels", screen[0] === 1080 && screen[1] === 2400, screen.join("x"));
  // Installable: Chromium finds nothing missing in the manifest, and every icon the module drew
  // decodes to its stated size.
  const installable = await cdp.send("Page.getInstallabilityErrors").catch((e) => ({ failed: e.message }));
  check("the manifest makes the game installable", !installable.failed && installable.installabilityErrors.length === 0,
    JSON.stringify(installable));
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch("manifest.webmanifest")).json();
    return Promise.all(manifest.icons.map((icon) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve({ src: icon.src, sizes: icon.sizes, drawn: `${image.naturalWidth}x${image.naturalHeight}` });
      image.onerror = () => resolve({ src: icon.src, sizes: icon.sizes, drawn: "not an image" });
      image.src = icon.src;
    })));
  });
  check("the manifest's icons are PNGs of their stated sizes", icons.length > 0 && icons.every((i) => i.sizes === i.drawn),
    JSON.stringify(icons));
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
  // A reload: the trace from the new page's data line on (a late line of the old page is not its).
  const reload = async () => {
    lines = [];
    await page.reload();
    const data = await waitLine("the reloaded page's data line", (l) => l.event === "data");
    lines = lines.slice(lines.indexOf(data));
  };
  await reload();
  const board = await waitLine("the board after the reload", (l) => l.event === "board");
  check("a reload continues at Level 2 from the browser's database", board.level === 1, `level ${board.level}`);

  // ---- The network goes off and comes back ---------------------------------------------------------
  // The card's retry button takes input while the card shows, and only then.
  const shown = async (name, want) => {
    const end = Date.now() + TIMEOUT;
    while (!!(await point("button", name)) !== want) {
      if (Date.now() > end) return false;
      await new Promise((r) => setTimeout(r, 100));
    }
    return true;
  };
  let n = lines.length;
  networkOff = true;
  await page.setOfflineMode(true);
  const off = await waitLine("the network going off", since(n, (l) => l.event === "network"));
  check("the network going off shows the card", off.reachable === false && (await shown("offline_retry", true)), JSON.stringify(off));
  n = lines.length;
  await page.setOfflineMode(false);
  const on = await waitLine("the network coming back", since(n, (l) => l.event === "network"));
  check("the network coming back closes the card", on.reachable === true && (await shown("offline_retry", false)), JSON.stringify(on));

  const inset = await pressable("giveup");

  // ---- A rotation reframes ----------------------------------------------------------------------------
  // The canvas takes the turned screen's pixels and the camera frames the board inside it again.
  n = lines.length;
  await page.setViewport({ width: 800, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const camera = await waitLine("the camera reframing", since(n, (l) => l.event === "camera")).catch(() => null);
  const turned = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height]);
  // The board's corners are read from the page a frame at a time: on a slow machine the first
  // reading may fall on the frame the canvas turns, so they are read until both lie inside.
  const cornersInside = (c) => c.every((p) => p && p.x > 0 && p.x < 800 && p.y > 0 && p.y < 360);
  let corners = [];
  for (const end = Date.now() + TIMEOUT; ; await new Promise((r) => setTimeout(r, 100))) {
    corners = [await point("board", 0, 0), await point("board", 2, 2)];
    if (cornersInside(corners) || Date.now() > end) break;
  }
  const inside = cornersInside(corners);
  check("a rotation reframes the game", !!camera && turned[0] === 2400 && turned[1] === 1080 && inside,
    `${turned.join("x")}, camera ${!!camera}, board corners ${JSON.stringify(corners)}`);
  // Back in portrait without the safe area: the toolbar moves up by the inset it kept clear.
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 0, bottom: 0, left: 0, right: 0 } }).catch(() => {});
  n = lines.length;
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await waitLine("the camera framing portrait again", since(n, (l) => l.event === "camera"));
  const unsafe = await pressable("giveup");
  check("the toolbar keeps clear of the safe area's top inset", !!inset && !!unsafe && Math.abs(inset.y - unsafe.y - 24) < 1.5,
    `with the inset ${JSON.stringify(inset)}, without ${JSON.stringify(unsafe)}`);

  // ---- With no network and the server stopped, the service worker serves the game --------------------
  // The game loads with the offline card over it; when the network and the site are back the card
  // closes and the level takes input.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const stopped = new Promise((r) => server.close(r));
  server.closeAllConnections();
  await stopped;
  server = null;
  await page.setOfflineMode(true);
  await reload();
  await waitLine("Level 2's scene", (l) => l.event === "scene" && l.name === "Level_02");
  check("with no network and the server stopped, the service worker serves the game with the card over it",
    await shown("offline_retry", true));
  ({ server } = await serve(site, port, served));
  await page.setOfflineMode(false);
  await waitState("WAITING_INPUT");
  check("the network and the site back, the card closes and Level 2 takes input", await shown("offline_retry", false));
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
