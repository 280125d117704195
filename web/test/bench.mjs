// Figures of the browser build, printed, not asserted: page load to first frame (median of several
// loads, served and from the one-file export), the frame cost in the page (engine and view, no
// drawing), and the sizes of the module and the one-file export.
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
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url + '?fixed');
  await page.waitForFunction(() => window.ravelio && window.ravelio.step, null, { timeout: 30000 });
  const frames = 3000;
  const cost = await page.evaluate((n) => {
    window.ravelio.step(120);
    const M = window.ravelio.module;
    let t = performance.now();
    for (let i = 0; i < n; ++i) M.frame(1 / 60, 1);
    const framed = performance.now() - t;
    return { perFrameUs: (framed * 1000) / n };
  }, frames);
  console.log(`page frame cost (engine + view, through the bindings, no drawing): ${cost.perFrameUs.toFixed(2)} us over ${frames} frames`);
  await context.close();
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
