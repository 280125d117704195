import { launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';
import { resolve, join } from 'node:path';
import { pathToFileURL } from 'node:url';
const dist = resolve(process.argv[2] ?? '/tmp/w19/dist');
const server = await serve(dist);
const browser = await launch();
for (const url of [server.url, pathToFileURL(join(dist, 'ravelio.html')).href]) for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.ravelio && window.ravelio.firstFrameMs !== null, null, { timeout: 60000 });
  const r = await page.evaluate(() => {
    const o = {}; const nav = performance.getEntriesByType('navigation')[0];
    o.domInteractive = nav.domInteractive; o.respEnd = nav.responseEnd;
    for (const e of performance.getEntriesByType('resource')) o[e.name.split('/').pop()] = [Math.round(e.startTime), Math.round(e.responseEnd)];
    for (const m of performance.getEntriesByType('mark')) o[m.name] = Math.round(m.startTime);
    o.parts = Object.fromEntries(Object.entries(window.ravelio.drawParts).map(([k, x]) => [k, Math.round(x)]));
    return o; });
  console.log(url.slice(0, 30), JSON.stringify(r));
  await context.close();
}
await browser.close(); server.close();
