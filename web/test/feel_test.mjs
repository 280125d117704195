// The browser test of sound and vibration: with Sound and Vibration on, a level's start, its hits
// and its end start Web Audio voices and call navigator.vibrate; with both off, neither ever happens.
//   node test/feel_test.mjs <dist dir>
import { resolve } from 'node:path';
import { check, checks, launch, open, ready, status } from './browser.mjs';
import { serve } from './serve.mjs';

const dist = resolve(process.argv[2] ?? '../build/web/dist');
const errors = [];

const step = (page, n) => page.evaluate((k) => window.ravelio.step(k), n);
// Counts the page's calls of navigator.vibrate (headless Chromium has no vibration motor).
const countVibrations = () => {
  window.vibrateCalls = 0;
  navigator.vibrate = () => { window.vibrateCalls++; return true; };
};

// Starts a level with a touch and a drag and lets the autopilot play it for `frames` frames.
async function play(page, frames) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 195, y: 560 }] });
  await step(page, 4);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await step(page, 2);
  // The first level teaches the drag: a finger that slides ends the tutorial and runs the level.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 195, y: 560 }] });
  for (let i = 1; i <= 10; ++i) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: 195 + 8 * i, y: 560 }] });
    await step(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.evaluate(() => window.ravelio.autopilot(true));
  for (let i = 0; i < frames; i += 60) await step(page, 60);
  return page.evaluate(() => ({ ...window.ravelio.effects(), calls: window.vibrateCalls }));
}

const server = await serve(dist);
const browser = await launch();
try {
  {
    const { context, page } = await open(browser, server.url + '?fixed', errors, { init: countVibrations });
    await ready(page, 1);
    const heard = await play(page, 900);
    check('with Sound on the game starts Web Audio voices', heard.sounds > 0, `${heard.sounds} voices`);
    check('with Vibration on the game calls navigator.vibrate', heard.calls > 0 && heard.calls === heard.vibrations,
          `${heard.calls} calls`);
    await context.close();
  }
  {
    // A player who switched both off in an earlier visit.
    const { context, page } = await open(browser, server.url + '?fixed', errors, { init: () => {
      if (!sessionStorage.getItem('quiet')) {
        sessionStorage.setItem('quiet', '1');
        localStorage.setItem('ravelio:/data/store.json', '{"version": 1, "ints": {"Sound": 0, "Vibration": 0}, "floats": {}}');
      }
      window.vibrateCalls = 0;
      navigator.vibrate = () => { window.vibrateCalls++; return true; };
    } });
    await ready(page, 1);
    const toggles = await page.$$eval('[data-control]', (els) => els.map((e) => ({
      name: e.dataset.controlName ?? '', on: !e.classList.contains('off') })));
    check('the settings show Sound and Vibration off', ['sound', 'vibra'].every((n) =>
      toggles.some((t) => t.name.toLowerCase().includes(n) && !t.on)), JSON.stringify(toggles.filter((t) => /sound|vibra/i.test(t.name))));
    const quiet = await play(page, 900);
    const s = await status(page);
    check('with Sound off no voice starts', quiet.sounds === 0, `${quiet.sounds} voices`);
    check('with Vibration off navigator.vibrate is never called', quiet.calls === 0, `${quiet.calls} calls`);
    check('the quiet level was played', s.state >= 1, `state ${s.state}`);  // the first level runs as the tutorial
    await context.close();
  }
  check('no console or page errors', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
if (checks.failures) {
  console.error(`${checks.failures} browser check(s) failed`);
  process.exit(1);
}
console.log('feel test passed');
