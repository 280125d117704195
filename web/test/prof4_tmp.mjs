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
await page.goto(server.url + '?fixed');
await page.waitForFunction(() => window.ravelio && window.ravelio.timedStep);
await page.evaluate(() => window.ravelio.autopilot(true));
await page.evaluate((t) => { const f = new Function('s', `return (${t})(s)`); for (let i = 0; i < 36000; i += 15) { if (f(window.ravelio.status())) return; window.ravelio.step(15); } }, '(s) => s.player && s.player[2] >= 12');
const r = await page.evaluate(() => { window.__hudDiff = []; for (let i = 0; i < 10; ++i) window.ravelio.timedStep(); return window.__hudDiff; });
const c = {}; for (const [k, n, f] of r) { const key = `${n} [${f}]`; c[key] = (c[key] || 0) + 1; }
console.log(c, 'items', await page.evaluate(() => document.querySelectorAll('#hud > div').length));
await browser.close(); server.close();
