// Figures of the browser build, printed, not asserted: page load to first frame (median of several
// loads, served and from the one-file export), the cost of a frame in the page on the level that
// builds the most components (the game's frame, engine and view through the bindings, and the page's
// own drawing of it, frame after frame and paced by the display), half-way down the track and at
// the finish, and the sizes of the module and the one-file export.
//   node test/bench.mjs <dist dir> [loads]
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import os from 'node:os';
import { launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';

const dist = resolve(process.argv[2] ?? '../build/web/dist');
const loads = Number(process.argv[3] ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// The level of the native frame benchmarks (bench/game_frames.hpp): the one whose objects have the
// most components, with the late-game upgrades; numbered from 1.
const DENSEST_LEVEL = Number(process.env.RAVELIO_BENCH_LEVEL ?? 11);
const UPGRADES = { 'Fire Rate': 0.5, 'Fire Range': 17 };
const WINDOW = 240;  // frames timed at each place
const RUNS = Number(process.env.RAVELIO_BENCH_RUNS ?? 3);  // plays of the level timed

// A page that plays the level with the autopilot.
async function playing(browser, url) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(([level, floats]) => {
    localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: level - 1 }, floats }));
  }, [DENSEST_LEVEL, UPGRADES]);
  const page = await context.newPage();
  await page.goto(url + '?fixed');
  await page.waitForFunction(() => window.ravelio && window.ravelio.timedStep, null, { timeout: 30000 });
  await page.evaluate(() => window.ravelio.autopilot(true));
  return { context, page };
}

// Plays frames until `done(status)`, drawing every 15th (the status is read then).
const playUntil = (page, done) => page.evaluate((test) => {
  const until = new Function('s', `return (${test})(s);`);
  for (let i = 0; i < 60 * 600; i += 15) {
    const s = window.ravelio.status();
    if (until(s)) return s;
    window.ravelio.step(15);
  }
  return window.ravelio.status();
}, done.toString());

// WINDOW frames from here on, each drawn (after a few to warm up): the wall time of each frame's
// drawing and of its parts, in microseconds; and the main thread's CPU time per frame over the
// window against the same number of frames played without drawing, just before and just after,
// which other processes on a loaded machine do not inflate as they do the wall clock; and the
// drawing of as many frames again, paced by the display.
async function timed(page, cdp) {
  const cpu = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value;
  const played = async () => {
    const t0 = await cpu();
    await page.evaluate((n) => window.ravelio.playOnly(n), WINDOW);
    return (await cpu()) - t0;
  };
  await page.evaluate(() => { for (let i = 0; i < 30; ++i) window.ravelio.timedStep(); });
  const before = await played();
  const t0 = await cpu();
  const wall = await page.evaluate((n) => {
    const draws = [], games = [], parts = {};
    for (const k in window.ravelio.drawParts) parts[k] = [];
    for (let i = 0; i < n; ++i) {
      const [g, d] = window.ravelio.timedStep();
      games.push(g * 1000);
      draws.push(d * 1000);
      for (const k in parts) parts[k].push(window.ravelio.drawParts[k] * 1000);
    }
    return { draws, games, parts };
  }, WINDOW);
  const drawn = (await cpu()) - t0;
  const after = await played();
  // The same number of frames again, one per display frame as a player's come: between two, the
  // browser and the GPU process run, and the page's caches are cold when its frame starts.
  const paced = await page.evaluate((n) => new Promise((done) => {
    const draws = [];
    const frame = () => {
      draws.push(window.ravelio.timedStep()[1] * 1000);
      if (draws.length < n) requestAnimationFrame(frame);
      else done(draws);
    };
    requestAnimationFrame(frame);
  }), WINDOW);
  const sorted = (xs) => [...xs].sort((a, b) => a - b);
  const d = sorted(wall.draws);
  const parts = Object.fromEntries(Object.entries(wall.parts).map(([k, xs]) => [k, median(xs)]));
  return {
    median: d[d.length >> 1], min: d[0], p90: d[Math.floor(d.length * 0.9)], game: median(wall.games), parts, paced: median(paced),
    cpuDraw: (1e6 * (drawn - (before + after) / 2)) / WINDOW, cpuFrame: (1e6 * drawn) / WINDOW,
  };
}

async function framesInPlay(browser, url) {
  // Where the finish is: a first run to the finish camera.
  let { context, page } = await playing(browser, url);
  const end = await playUntil(page, (s) => s.camera === 'FinishCamera');
  await context.close();
  const finishZ = end.player?.[2] ?? 0;
  ({ context, page } = await playing(browser, url));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const half = await playUntil(page, new Function('s', `return s.player && s.player[2] >= ${finishZ / 2};`));
  const mid = await timed(page, cdp);
  await playUntil(page, (s) => s.camera === 'FinishCamera');
  const finish = await timed(page, cdp);
  await context.close();
  return { level: half.level, from: half.player?.[2], finishZ, mid, finish };
}

const us = (x) => `${x.toFixed(0)}`;
function report(where, t, goal) {
  const parts = Object.entries(t.parts).map(([k, x]) => `${k} ${us(x)}`).join(', ');
  console.log(`page draw ${where}: median ${us(t.median)} us, min ${us(t.min)}, 90th percentile ${us(t.p90)} (goal ${goal});` +
              ` paced by the display, median ${us(t.paced)} us;` +
              ` main-thread CPU ${us(t.cpuDraw)} us per frame drawn (${us(t.cpuFrame)} with the game's frame);` +
              ` medians by part: ${parts}; the game's frame ${us(t.game)} us`);
}

const load = () => `load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} on ${os.cpus().length} CPUs`;
const server = await serve(dist);
const browser = await launch();
try {
  for (const [name, url] of [['served', server.url], ['one file', pathToFileURL(join(dist, 'ravelio.html')).href]]) {
    const times = [], marks = [], programs = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.ravelio && window.ravelio.firstFrameMs !== null, null, { timeout: 30000 });
      times.push(await page.evaluate(() => window.ravelio.firstFrameMs));
      programs.push(await page.evaluate(() => window.ravelio.world.renderer.programs));
      marks.push(await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark')
        .filter((m) => m.name.startsWith('ravelio:')).map((m) => [m.name.slice(8), m.startTime]))));
      await context.close();
    }
    console.log(`page load to first frame (${name}): median ${median(times).toFixed(0)} ms over ${loads} loads` +
                ` (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}; goal 250 ms; ${load()})`);
    // Where the time goes: the median time at which each step of the start ended.
    const steps = Object.keys(marks[0] ?? {});
    console.log(`  steps (median ms from navigation): ${steps.map((k) => `${k} ${median(marks.map((m) => m[k])).toFixed(0)}`).join(', ')};` +
                ` shader programs made by the first frame: ${median(programs)}`);
  }
  console.log(`page frames on level ${DENSEST_LEVEL}, ${WINDOW} frames each drawn, ${RUNS} runs; ${load()}`);
  for (let r = 0; r < RUNS; ++r) {
    const f = await framesInPlay(browser, server.url);
    report(`mid-run (run ${r + 1}, from z ${f.from?.toFixed(1)} of ${f.finishZ.toFixed(1)})`, f.mid, '150 us');
    report(`at the finish (run ${r + 1}, finish camera, capsule rows)`, f.finish, '250 us');
  }
  console.log(`after: ${load()}`);
} finally {
  await browser.close();
  server.close();
}
const wasm = readFileSync(join(dist, 'ravelio.wasm'));
console.log(`ravelio.wasm: ${kb(wasm.length)} raw, ${kb(gzipSync(wasm, { level: 9 }).length)} gzip`);
const app = readFileSync(join(dist, 'app.js'));
console.log(`app.js (page, renderer, module glue): ${kb(app.length)} raw, ${kb(gzipSync(app, { level: 9 }).length)} gzip`);
try {
  console.log(`one-file export ravelio.html: ${kb(statSync(join(dist, 'ravelio.html')).size)} (cap 1.5 MB)`);
} catch {
  console.log('one-file export: not built (./scripts/web.sh --single-file)');
}
