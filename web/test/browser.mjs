// Shared set-up of the browser test and the benchmark: Debian's chromium driven by playwright-core,
// a phone-sized touch context, and the page's own readouts (window.ravelio).
import { chromium } from 'playwright-core';
import { execSync } from 'node:child_process';

export const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

export async function launch() {
  const executablePath = process.env.CHROMIUM || execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();
  return chromium.launch({
    executablePath,
    // WebGL through SwiftShader: headless machines have no GPU.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-gpu-sandbox'],
  });
}

/**
 * Opens `url` in a new phone context; collects console errors and page errors into `errors`. `init`
 * (with `arg`) runs in the page before its own scripts.
 */
export async function open(browser, url, errors, { init, arg } = {}) {
  const context = await browser.newContext(PHONE);
  if (init) await context.addInitScript(init, arg);
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`${url}: console: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`${url}: page error: ${e.message}`));
  await page.goto(url);
  await ready(page);
  return { context, page };
}

/** Waits until the page has drawn its first frame and a few more. */
export async function ready(page, frames = 1) {
  await page.waitForFunction((n) => window.ravelio && window.ravelio.firstFrameMs !== null && window.ravelio.frames >= n,
                             frames, { timeout: 30000 });
}

export const status = (page) => page.evaluate(() => window.ravelio.status());

/** Waits until `test(status)` holds; returns the last status (test false on time-out). */
export async function until(page, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let s = await status(page);
  while (!test(s) && Date.now() < end) {
    await page.waitForTimeout(100);
    s = await status(page);
  }
  return s;
}

/** The tests' checks: each prints one line; `checks.failures` counts those that failed. */
export const checks = { failures: 0 };
export function check(name, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) checks.failures++;
}
