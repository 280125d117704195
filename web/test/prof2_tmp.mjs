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
page.on('console', (m) => console.log('console', m.text().slice(0, 300)));
await page.goto(server.url + '?fixed');
await page.waitForFunction(() => window.ravelio && window.ravelio.timedStep);
await page.evaluate(() => window.ravelio.autopilot(true));
const out = await page.evaluate(() => {
  const log = []; let progs = window.ravelio.world.renderer.info.programs.length;
  for (let i = 0; i < 6000; ++i) {
    const s = window.ravelio.status();
    const [g, d] = window.ravelio.timedStep();
    const p = window.ravelio.world.renderer.info.programs;
    if (p.length !== progs || d > 30) { log.push({ i, cam: s.camera, state: s.state, d: Math.round(d), progs: p.length, names: p.slice(progs).map(x => x.name + ':' + x.cacheKey.slice(0, 120)) }); progs = p.length; }
    if (s.camera === 'FinishCamera' && !log.fin) { log.push({ i, fin: true }); log.fin = 1; }
  }
  return log;
});
console.log(JSON.stringify(out, null, 1).slice(0, 6000));
await browser.close(); server.close();
