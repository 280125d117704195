// Screenshots of the moments a player meets, for looking at the scene by eye:
//   node web/test/shots.mjs <dist folder> <output folder>
// The game plays itself (its autopilot) frame by frame through SHOTS_LEVELS levels (2 unless set),
// from level SHOTS_FROM on (1 unless set; the store is set up as though the ones before were won): a
// shot at each level's start, every SHOTS_EVERY seconds of the run (3 unless set: gates, stations,
// stacks), at the finish rows and at the win.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launch, open, status } from './browser.mjs';
import { serve } from './serve.mjs';

const dist = resolve(process.argv[2] ?? 'build/web/dist');
const out = resolve(process.argv[3] ?? 'build/web/shots');
const levels = Number(process.env.SHOTS_LEVELS ?? 2);
const every = Number(process.env.SHOTS_EVERY ?? 3);
const from = Number(process.env.SHOTS_FROM ?? 1);
mkdirSync(out, { recursive: true });
const server = await serve(dist);
const browser = await launch();
const errors = [];
try {
  const init = (last) => {
    if (last > 0) localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: last, TutorialFinished: 1 }, floats: {} }));
  };
  const { page } = await open(browser, server.url + '?fixed&seed=1', errors, { init, arg: from - 1 });
  const step = (n) => page.evaluate((k) => window.ravelio.step(k), n);
  const shot = async (name) => {
    await page.screenshot({ path: join(out, `${name}.png`) });
    console.log(`shot: ${join(out, name + '.png')}`);
  };
  // Presses the first interactable control whose name or text matches.
  const press = (pattern) => page.evaluate((source) => {
    const re = new RegExp(source, 'i');
    const el = [...document.querySelectorAll('.ui[data-control]')].find((e) =>
      !e.classList.contains('disabled') && (re.test(e.dataset.controlName ?? '') || re.test(e.textContent)));
    if (el) window.ravelio.press(Number(el.dataset.control));
    return !!el;
  }, pattern.source);

  await step(2);
  await page.evaluate(() => window.ravelio.autopilot(true));
  for (let level = from; level < from + levels; ++level) {
    await shot(`l${level}-start`);
    let s = await status(page);
    let finish = false;
    for (let i = 0; i < 4000 && !s.success; ++i) {
      await step(15);
      s = await status(page);
      const t = (i + 1) * 15 / 60;
      if (!finish && t % every === 0) await shot(`l${level}-run-${String(t).padStart(4, '0')}s`);
      if (!finish && s.camera === 'FinishCamera') { finish = true; await step(60); await shot(`l${level}-finish-rows`); }
    }
    await step(40);
    await shot(`l${level}-win`);
    if (level === from + levels - 1) break;
    await page.evaluate(() => window.ravelio.autopilot(false));
    await step(60);
    const now = s.level;
    for (let i = 0; i < 40 && s.level === now; ++i) {
      if (!(await press(/no,? ?thanks/))) await press(/claim/);
      await step(30);
      s = await status(page);
    }
    await step(30);
    await page.evaluate(() => window.ravelio.autopilot(true));
  }
} finally {
  await browser.close();
  server.close();
  if (errors.length) console.log(errors.join('\n'));
}
