// The play both bench/web/page_bench.mjs and bench/web/profile.mjs measure: Level_27 (6 x 6)
// opened from the development menu and played by its stored solution; and which of the run's
// frames (one per 1/60 s step) belong to it.
import { readFileSync } from "node:fs";
import { join } from "node:path";

// The playtest script of the play.
export function levelScript(root) {
  const level = JSON.parse(readFileSync(join(root, "content", "scenes", "Level_27.scene"), "utf8"));
  return ["until WAITING_INPUT", "tap debug_open", "tap debug_level_27", "wait 1", "until WAITING_INPUT", "wait 2",
    ...level.Solution.map(([x, z, d]) => `swipe ${x} ${z} ${d}`), "until LEVEL_COMPLETED", "wait 1.5"].join("\n") + "\n";
}

// As the desktop's figure is taken: the frames from 2 s after the level first takes input (the
// cover has faded) to 1.5 s after it is completed; `state` reads a frame's game state.
const SETTLE_FRAMES = 120, AFTER_FRAMES = 90;
const LOADING = 0, WAITING_INPUT = 1, LEVEL_COMPLETED = 3;
export function playedFrames(all, state) {
  const done = all.findIndex((f) => state(f) === LEVEL_COMPLETED);
  if (done < 0) return [];
  let loading = done;
  while (loading >= 0 && state(all[loading]) !== LOADING) loading--;
  let ready = loading + 1;
  while (ready < done && state(all[ready]) !== WAITING_INPUT) ready++;
  return all.slice(ready + SETTLE_FRAMES, done + AFTER_FRAMES);
}

// A fresh browser context (no cache, no service worker, no database from before) with one page
// as the figures' phone shows it: 360 x 800 CSS px at 3 device pixels each, touch, the CPU
// slowed `rate` times.
export async function phonePage(browser, rate) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  return { context, page, cdp };
}
