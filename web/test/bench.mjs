// Figures of the browser build, printed, not asserted: page load to first frame (median of several
// loads, served and from the one-file export), the cost of a frame in the page on the level that
// builds the most components (the game's frame, engine and view through the bindings, and the page's
// own drawing of it), half-way down the track and at the finish, and the sizes of the module and
// the one-file export.
//   node test/bench.mjs <dist dir> [loads]
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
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

// The parts of WINDOW frames from here on, each drawn (after a few to warm up), in microseconds:
// their means, and the median and slowest drawing.
const timed = (page) => page.evaluate((n) => {
  for (let i = 0; i < 30; ++i) window.ravelio.timedStep();
  let game = 0;
  const draws = [];
  for (let i = 0; i < n; ++i) {
    const [g, d] = window.ravelio.timedStep();
    game += g;
    draws.push(d * 1000);
  }
  draws.sort((a, b) => a - b);
  return { game: (game * 1000) / n, draw: draws.reduce((a, b) => a + b, 0) / n, median: draws[n >> 1], max: draws[n - 1] };
}, WINDOW);

async function framesInPlay(browser, url) {
  // Where the finish is: a first run to the finish camera.
  let { context, page } = await playing(browser, url);
  const end = await playUntil(page, (s) => s.camera === 'FinishCamera');
  await context.close();
  const finishZ = end.player?.[2] ?? 0;
  ({ context, page } = await playing(browser, url));
  const half = await playUntil(page, new Function('s', `return s.player && s.player[2] >= ${finishZ / 2};`));
  const mid = await timed(page);
  await playUntil(page, (s) => s.camera === 'FinishCamera');
  const finish = await timed(page);
  await context.close();
  const line = (where, t) => console.log(
    `page frame ${where} (level ${half.level}, ${WINDOW} frames, each drawn): game ${t.game.toFixed(0)} us` +
    ` (engine + view, through the bindings) + page draw ${t.draw.toFixed(0)} us (three.js, labels, interface, on` +
    ` the main thread; the GPU's own work is not in it; median ${t.median.toFixed(0)}, slowest ${t.max.toFixed(0)})` +
    ` = ${(t.game + t.draw).toFixed(0)} us`);
  line(`mid-run (from z ${half.player?.[2]?.toFixed(1)} of ${finishZ.toFixed(1)})`, mid);
  line('at the finish (finish camera, capsule rows)', finish);
}

const server = await serve(dist);
const browser = await launch();
try {
  for (const [name, url] of [['served', server.url], ['one file', pathToFileURL(join(dist, 'ravelio.html')).href]]) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.ravelio && window.ravelio.firstFrameMs !== null, null, { timeout: 30000 });
      times.push(await page.evaluate(() => window.ravelio.firstFrameMs));
      await context.close();
    }
    console.log(`page load to first frame (${name}): median ${median(times).toFixed(0)} ms over ${loads} loads` +
                ` (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}; goal 300 ms)`);
  }
  await framesInPlay(browser, server.url);
} finally {
  await browser.close();
  server.close();
}
const wasm = readFileSync(join(dist, 'ravelio.wasm'));
console.log(`ravelio.wasm: ${kb(wasm.length)} raw, ${kb(gzipSync(wasm, { level: 9 }).length)} gzip`);
const app = readFileSync(join(dist, 'app.js'));
console.log(`app.js (page, three.js, module glue): ${kb(app.length)} raw, ${kb(gzipSync(app, { level: 9 }).length)} gzip`);
try {
  console.log(`one-file export ravelio.html: ${kb(statSync(join(dist, 'ravelio.html')).size)} (cap 1.5 MB)`);
} catch {
  console.log('one-file export: not built (./scripts/web.sh --single-file)');
}
