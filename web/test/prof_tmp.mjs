import { launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';
import { resolve } from 'node:path';
import { writeFileSync } from 'node:fs';
const dist = resolve('../build/web/dist');
const server = await serve(dist);
const browser = await launch();
const context = await browser.newContext(PHONE);
await context.addInitScript(() => {
  localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: 10 }, floats: { 'Fire Rate': 0.5, 'Fire Range': 17 } }));
});
const page = await context.newPage();
await page.goto(server.url + '?fixed');
await page.waitForFunction(() => window.ravelio && window.ravelio.timedStep);
await page.evaluate(() => window.ravelio.autopilot(true));
const cdp = await context.newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
async function prof(name, until) {
  await page.evaluate((t) => { const f = new Function('s', `return (${t})(s)`); for (let i = 0; i < 36000; i += 15) { if (f(window.ravelio.status())) return; window.ravelio.step(15); } }, until);
  await cdp.send('Profiler.start');
  const r = await page.evaluate(() => { const d = []; for (let i = 0; i < 600; ++i) d.push(window.ravelio.timedStep()[1]); d.sort((a,b)=>a-b); return [d[300]*1000, d[0]*1000]; });
  const { profile } = await cdp.send('Profiler.stop');
  writeFileSync(`/tmp/w19/${name}.cpuprofile`, JSON.stringify(profile));
  // self time by function
  const self = new Map(); const byId = new Map(profile.nodes.map(n => [n.id, n]));
  const dt = profile.timeDeltas; const total = dt.reduce((a,b)=>a+b,0);
  profile.samples.forEach((id, i) => { const n = byId.get(id); const k = `${n.callFrame.functionName||'(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`; self.set(k, (self.get(k)||0) + (dt[i]||0)); });
  console.log(name, 'median/min draw us', r, 'total ms', (total/1000).toFixed(0));
  [...self].sort((a,b)=>b[1]-a[1]).slice(0,25).forEach(([k,v]) => console.log((v/total*100).toFixed(1).padStart(6), k));
}
await prof('mid', '(s) => s.player && s.player[2] >= 12');
await prof('finish', "(s) => s.camera === 'FinishCamera'");
await browser.close(); server.close();
