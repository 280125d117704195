// The page's drawing of a view, in chromium: a hand-made view (test/view_fixture.js) drawn with the
// page's World and Hud; shapes show their colours where their placements put them, the label and
// the interface's elements are where the view says, and a press on a control reaches the game.
//   node test/view_test.mjs <dist dir> <artifact dir>
import { build } from 'esbuild';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, checks, launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = resolve(process.argv[3] ?? '../build/web/test-artifacts');
const dir = join(artifacts, 'view-fixture');
mkdirSync(dir, { recursive: true });
await build({ entryPoints: [join(here, 'view_fixture.js')], bundle: true, format: 'esm', outfile: join(dir, 'fixture.js'), logLevel: 'warning' });
const html = readFileSync(join(here, '..', 'index.html'), 'utf8').replace('<!--APP-->', '<script type="module" src="fixture.js"></script>');
writeFileSync(join(dir, 'index.html'), html);

const server = await serve(dir);
const browser = await launch();
try {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(server.url);
  await page.waitForFunction(() => window.fixture, null, { timeout: 20000 }).catch((e) => {
    throw new Error(`the fixture did not draw (${errors.join(' | ') || e.message})`);
  });
  check('the view is read to its end', await page.evaluate(() => window.fixture.end === window.fixture.length));
  const red = await page.evaluate(() => window.fixture.pixelAt(-2, 0, 0));
  check('a box is drawn at its placement in its colour', red[0] > 120 && red[1] < 80 && red[2] < 80, red.join(','));
  const blue = await page.evaluate(() => window.fixture.pixelAt(2, 0, 0));
  check('a sphere is drawn at its placement in its colour', blue[2] > 120 && blue[0] < 80, blue.join(','));
  const back = await page.evaluate(() => window.fixture.pixelAt(-2, 2.5, 0));
  check('a flat shape is drawn from behind too, in its colour', back[1] > 100 && back[0] < 60 && back[2] < 60, back.join(','));
  // Across the top of the textured conveyor its stripes alternate; across the top of the plain box
  // the shade stays.
  const shade = (p) => p[0] + p[1] + p[2];
  const stripes = await page.evaluate(() => [window.fixture.pixelAt(0.6, -1, 0.1), window.fixture.pixelAt(0.6, -1, 0.35)]);
  check('a textured shape shows stripes', Math.abs(shade(stripes[0]) - shade(stripes[1])) > 60, JSON.stringify(stripes));
  const plain = await page.evaluate(() => [window.fixture.pixelAt(-2, 0.75, -0.3), window.fixture.pixelAt(-2, 0.75, 0.3)]);
  check('an untextured shape shows none', Math.abs(shade(plain[0]) - shade(plain[1])) < 12, JSON.stringify(plain));
  const beam = await page.evaluate(() => window.fixture.pixelAt(0, -1, -3));
  check('a beam is drawn bright along its points', beam[0] > 200 && beam[1] > 200, beam.join(','));
  await page.evaluate(() => window.fixture.loseContext());
  const again = await page.evaluate(() => [window.fixture.pixelAt(-2, 0, 0), window.fixture.pixelAt(0.6, -1, 0.1), window.fixture.pixelAt(0.6, -1, 0.35)]);
  check('after a lost context comes back, the shapes are drawn again in their colours and stripes',
        JSON.stringify(again) === JSON.stringify([red, ...stripes]), JSON.stringify(again));
  const label = await page.$eval('.label', (e) => ({ text: e.textContent, shown: e.style.display !== 'none' }));
  check('a world text is a label', label.shown && label.text === 'x2', JSON.stringify(label));
  const button = await page.$eval('[data-control="0"]', (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, name: e.dataset.controlName };
  });
  check('an interface element sits on its rectangle (origin bottom-left)',
        button.left === 95 && button.top === 844 - 40 - 80 && button.width === 200 && button.height === 80, JSON.stringify(button));
  const turned = await page.$$eval('.ui', (els) => { const r = els[1].getBoundingClientRect(); return [r.width, r.height, r.left, r.top]; });
  check('a turned element is drawn turned about its centre', turned.map(Math.round).join() === `80,200,155,${844 - 500 - 100}`,
        turned.map(Math.round).join());
  await page.touchscreen.tap(195, 844 - 80);
  check('a press on a control reaches the game', (await page.evaluate(() => window.fixture.presses)).join() === '0');
  // Beside the button the touch is the game's, even where the browser moves the touch onto it.
  await page.touchscreen.tap(95 - 6, 844 - 80);
  const got = await page.evaluate(() => ({ presses: window.fixture.presses.join(), touches: window.fixture.touches.map((t) => t[0]).join() }));
  check('a tap just beside a control is a touch of the game', got.presses === '0' && got.touches === '1,3', JSON.stringify(got));
  // A pop-up coming and going under the others leaves their elements as they are.
  const popUp = await page.evaluate(() => window.fixture.popUp());
  check('an element appearing before others rewrites none of them, and hides when it goes',
        popUp.kept && popUp.shown.includes('+15$') && popUp.popupGone, JSON.stringify(popUp));
  await page.screenshot({ path: join(artifacts, 'view-fixture.png') });
  check('no errors in the console', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
console.log(checks.failures === 0 ? 'view test passed' : `view test: ${checks.failures} check(s) failed`);
process.exit(checks.failures === 0 ? 0 : 1);
