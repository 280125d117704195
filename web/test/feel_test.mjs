// The browser test of sound and vibration: with Sound and Vibration on, a level's start, its hits
// and its end start Web Audio voices and call navigator.vibrate; with both off, neither ever happens.
//   node test/feel_test.mjs <dist dir>
import { resolve } from 'node:path';
import { launch, open, ready, status } from './browser.mjs';
import { serve } from './serve.mjs';

const dist = resolve(process.argv[2] ?? '../build/web/dist');
let failures = 0;
const errors = [];
function check(name, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

const step = (page, n) => page.evaluate((k) => window.ravelio.step(k), n);
// Counts the page's calls of navigator.vibrate (headless Chromium has no vibration motor).
const countVibrations = () => {
  window.vibrateCalls = 0;
  navigator.vibrate = () => { window.vibrateCalls++; return true; };
};

async function toggleOff(page, pattern) {
  const toggles = await page.$$eval('[data-control]', (els) => els.map((e) => ({
    control: Number(e.dataset.control), name: e.dataset.controlName ?? '', on: !e.classList.contains('off') })));
  const t = toggles.find((c) => pattern.test(c.name));
  if (!t) return false;
  if (t.on) await page.evaluate((c) => window.ravelio.press(c), t.control);
  await step(page, 2);
  return true;
}

// Starts a level with a touch and lets the autopilot play it for `frames` frames.
async function play(page, frames) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 195, y: 560 }] });
  await step(page, 4);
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
    const { context, page } = await open(browser, server.url + '?fixed', errors, { init: countVibrations });
    await ready(page, 1);
    check('the settings have Sound and Vibration toggles', await toggleOff(page, /sound/i) && await toggleOff(page, /vibra/i));
    const quiet = await play(page, 900);
    const s = await status(page);
    check('with Sound off no voice starts', quiet.sounds === 0, `${quiet.sounds} voices`);
    check('with Vibration off navigator.vibrate is never called', quiet.calls === 0, `${quiet.calls} calls`);
    check('the quiet level was played', s.state !== 0, `state ${s.state}`);
    await context.close();
  }
  check('no console or page errors', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
if (failures) {
  console.error(`${failures} browser check(s) failed`);
  process.exit(1);
}
console.log('feel test passed');
