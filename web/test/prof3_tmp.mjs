import { launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';
import { resolve } from 'node:path';
const server = await serve(resolve('../build/web/dist'));
const browser = await launch();
const context = await browser.newContext(PHONE);
await context.addInitScript(() => {
  localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: 10 }, floats: { 'Fire Rate': 0.5, 'Fire Range': 17 } }));
});
const page = await context.newPage();
page.on('pageerror', (e) => console.log('ERR', e.message));
await page.goto(server.url + '?fixed');
await page.waitForFunction(() => window.ravelio && window.ravelio.timedStep);
await page.evaluate(() => window.ravelio.autopilot(true));
for (const [name, until] of [['mid', '(s) => s.player && s.player[2] >= 12'], ['finish', "(s) => s.camera === 'FinishCamera'"]]) {
  await page.evaluate((t) => { const f = new Function('s', `return (${t})(s)`); for (let i = 0; i < 36000; i += 15) { if (f(window.ravelio.status())) return; window.ravelio.step(15); } }, until);
  const r = await page.evaluate(() => { const p = window.ravelio.drawParts; const per = {}; for (const k in p) per[k] = []; const d = []; for (let i = 0; i < 240; ++i) { d.push(window.ravelio.timedStep()[1]*1000); for (const k in p) per[k].push(p[k]*1000); } d.sort((a,b)=>a-b); const parts = {}; for (const k in p) { per[k].sort((a,b)=>a-b); parts[k] = Math.round(per[k][120]); } return [[d[120], d[0], d[216]].map(Math.round), parts, window.ravelio.world.renderer.info.render.calls]; });
  console.log(name, 'median/min/p90 draw us', JSON.stringify(r));
}
await browser.close(); server.close();
