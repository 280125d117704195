// The browser test: the built page in Debian's chromium on a phone-sized touch screen.
//   node test/web_test.mjs <dist dir> <artifact dir>
// Checks the first frame against a budget (printed), a tap, a finger drag through the DevTools
// protocol, saved progress across a reload, missing and full storage, no console errors, and the
// one-file export from file://, and the level played to the success panel and a purchase in the shop.
// Gameplay runs with ?fixed: the test plays frames of 1/60 s itself instead of waiting on the clock.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { check, checks, launch, open, ready, status } from './browser.mjs';
import { serve } from './serve.mjs';
import { LABEL, sections } from '../src/layout.js';

const [distArg, artifactArg] = process.argv.slice(2);
const dist = resolve(distArg ?? '../build/web/dist');
const artifacts = resolve(artifactArg ?? '../build/web/test-artifacts');
mkdirSync(artifacts, { recursive: true });
const FIRST_FRAME_BUDGET_MS = Number(process.env.RAVELIO_FIRST_FRAME_BUDGET_MS ?? 3000);  // software WebGL
const SINGLE_FILE_CAP = 1.5 * 1024 * 1024;
const repo = resolve(fileURLToPath(import.meta.url), '../../..');
const States = { PreGame: 0, Tutorial: 1, OnGame: 2, Win: 3, Fail: 4 };

const errors = [];

const step = (page, n) => page.evaluate((k) => window.ravelio.step(k), n);
const controls = (page) => page.$$eval('[data-control]', (els) => els.map((e) => ({
  control: Number(e.dataset.control), name: e.dataset.controlName, on: !e.classList.contains('off'),
  enabled: !e.classList.contains('disabled') })));

// A finger down, held for a few frames, and lifted: a tap as a player makes it.
async function tap(page, cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await step(page, 4);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await step(page, 2);
}

// The shop's cards on screen: their centres and edges, left to right.
const shopCards = (page) => page.$$eval('#hud [data-control]', (els) => els
  .filter((e) => / Button$/.test(e.dataset.controlName) && e.style.display !== 'none')
  .map((e) => { const r = e.getBoundingClientRect(); return { name: e.dataset.controlName, x: r.left + r.width / 2, y: r.top + r.height / 2, left: r.left, right: r.right }; })
  .sort((p, q) => p.x - q.x));

async function drag(page, cdp, from, to, moves = 12) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from[0], y: from[1] }] });
  await step(page, 1);
  for (let i = 1; i <= moves; ++i) {
    const t = i / moves;
    const point = { x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
    await step(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await step(page, 1);
}

// Presses the first interactable control whose object's name, or a text drawn on it, matches.
// Taps the first visible element of the game's interface named `name` as a player would.
async function pressVisible(page, name) {
  const at = await page.$$eval(`.ui[data-name="${name}"]`, (els) => {
    const e = els.find((x) => x.style.display !== 'none' && x.getClientRects().length);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  if (!at) return false;
  await page.touchscreen.tap(...at);
  return true;
}

async function pressNamed(page, pattern) {
  const all = await controls(page);
  const texts = await page.$$eval('.ui.text[data-control]', (els) => els.map((e) => [Number(e.dataset.control), e.textContent]));
  const found = all.find((c) => c.enabled && (pattern.test(c.name ?? '') ||
                                              texts.some(([k, t]) => k === c.control && pattern.test(t))));
  if (!found) return null;
  await page.evaluate((c) => window.ravelio.press(c), found.control);
  await step(page, 2);
  return found;
}

// The on-screen rectangles of the texts a player reads: the interface's (the game's and the page's
// own) and the world's labels, each the box of its glyphs, for those that are visible.
const textBoxes = (page) => page.evaluate(() => {
  const boxes = [];
  const visible = (el) => { const st = getComputedStyle(el); return st.display !== 'none' && st.visibility !== 'hidden' && Number(st.opacity) > 0.05 && el.getClientRects().length > 0; };
  const add = (el, kind) => {
    for (const node of el.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const r = range.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) boxes.push({ kind, text: node.textContent.trim(), left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    }
  };
  for (const el of document.querySelectorAll('#hud *')) if (visible(el) && !el.closest('.ad')) add(el, 'ui');
  for (const el of document.querySelectorAll('#labels .label')) if (visible(el)) add(el, 'world');
  return boxes;
});
// Pairs of texts that overlap by more than a pixel or two: those with an interface text, and those
// of two world labels.
function overlaps(boxes) {
  const hits = [], world = [];
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const a = boxes[i], b = boxes[j];
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left), h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w <= 2 || h <= 2) continue;
      (a.kind === 'world' && b.kind === 'world' ? world : hits).push(`"${a.text}" / "${b.text}"`);
    }
  }
  return { hits, world };
}

// World labels drawn over a surface that stands in front of them (a nearer gate's panel): pairs of
// the label's text and the text of a label on that surface. The surfaces are projected here from the
// frame's view and the page's camera, each the screen box of its four corners; "in front" is nearer
// by more than a unit (the gates of one row stand side by side at one depth).
const overSurfaces = async (page) => {
  const frame = await page.evaluate(() => {
    const world = window.ravelio.world, cam = world.camera;
    const layer = document.getElementById('labels').getBoundingClientRect();
    const boxes = world.labels.map((el) => {
      if (el.style.display === 'none' || !el.firstChild) return null;
      const range = document.createRange();
      range.selectNodeContents(el);
      const r = range.getBoundingClientRect();
      return { text: el.textContent, left: r.left - layer.left, top: r.top - layer.top, right: r.right - layer.left, bottom: r.bottom - layer.top };
    });
    return { view: Array.from(window.ravelio.module.view()), boxes, width: world.width, height: world.height,
             projection: cam.projectionMatrix.elements.slice(), inverse: cam.matrixWorldInverse.elements.slice() };
  });
  const v = frame.view, s = sections(v), a = frame.projection, b = frame.inverse;
  const p = Array.from({ length: 16 }, (_, i) => [0, 1, 2, 3].reduce((sum, k) => sum + a[4 * k + (i % 4)] * b[4 * Math.floor(i / 4) + k], 0));
  const depth = (x, y, z) => -(b[2] * x + b[6] * y + b[10] * z + b[14]);
  const screen = (x, y, z) => {
    const w = p[3] * x + p[7] * y + p[11] * z + p[15];
    return [((p[0] * x + p[4] * y + p[8] * z + p[12]) / w + 1) / 2 * frame.width, (1 - (p[1] * x + p[5] * y + p[9] * z + p[13]) / w) / 2 * frame.height, w];
  };
  const labels = Array.from({ length: s.labelCount }, (_, k) => {
    const at = s.labels + LABEL * k, f = v.slice(at, at + LABEL);
    const corners = [[-1, -1], [1, -1], [-1, 1], [1, 1]].map(([i, j]) => screen(...[0, 1, 2].map((c) => f[10 + c] + i * f[13 + c] + j * f[16 + c])));
    // A surface reaching behind the camera has no screen box: left out.
    const onSurface = f.slice(13).some((x) => x !== 0) && corners.every((c) => c[2] > 0.3);
    return { depth: depth(f[0], f[1], f[2]), surface: f.slice(10, 13).join(), onSurface, box: frame.boxes[k],
             left: Math.min(...corners.map((c) => c[0])), right: Math.max(...corners.map((c) => c[0])),
             top: Math.min(...corners.map((c) => c[1])), bottom: Math.max(...corners.map((c) => c[1])) };
  });
  const hits = [];
  for (const l of labels) {
    if (!l.box) continue;
    for (const n of labels) {
      if (!n.onSurface || l.depth - n.depth <= 1 || (l.onSurface && l.surface === n.surface)) continue;
      const w = Math.min(l.box.right, n.right) - Math.max(l.box.left, n.left), h = Math.min(l.box.bottom, n.bottom) - Math.max(l.box.top, n.top);
      if (w > 2 && h > 2) hits.push(`"${l.box.text}" over the surface of "${n.box?.text ?? 'a hidden label'}"`);
    }
  }
  return [...new Set(hits)];
};

const server = await serve(dist);
const browser = await launch();
try {
  // --- the page, its first frame, the live frame loop -----------------------------------------
  {
    const { context, page } = await open(browser, server.url, errors);
    const first = await page.evaluate(() => window.ravelio.firstFrameMs);
    console.log(`first frame: ${first.toFixed(0)} ms after navigation (budget ${FIRST_FRAME_BUDGET_MS} ms)`);
    check('first frame within budget', first <= FIRST_FRAME_BUDGET_MS, `${first.toFixed(0)} ms`);
    const before = await page.evaluate(() => window.ravelio.frames);
    await page.waitForFunction((n) => window.ravelio.frames > n + 10, before, { timeout: 10000 });
    check('the frame loop runs at the browser\'s frame rate', true);
    check('the view canvas takes no touch gestures',
          (await page.$eval('#view', (c) => getComputedStyle(c).touchAction)) === 'none');
    await context.close();
  }

  // --- steering at any display rate: the game advances in frames of 1/60 s -------------------
  {
    const moved = {};
    for (const hz of [30, 60, 120]) {
      const { context: c, page: p } = await open(browser, server.url + '?fixed', errors);
      await ready(p, 1);
      const d = await c.newCDPSession(p);
      await tap(p, d, 195, 560);
      const x0 = (await status(p)).playerX;
      // Chromium hands moves on at its own next frame: wait for it, then draw the page's frame.
      const frame = () => p.evaluate((ms) => new Promise(requestAnimationFrame).then(() => window.ravelio.drawnFrame(ms)), 1000 / hz);
      // A third of the screen's width in half a second, one finger event per drawn frame.
      await d.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 130, y: 600 }] });
      await frame();
      for (let i = 1; i <= hz / 2; ++i) {
        await d.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: 130 + 130 * i / (hz / 2), y: 600 }] });
        await frame();
      }
      await d.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      for (let i = 0; i < hz / 15; ++i) await frame();  // the last events reach the game's next frames
      moved[hz] = (await status(p)).playerX - x0;
      await c.close();
    }
    check('the same drag moves the hand as far at 30, 60 and 120 drawn frames a second',
          Math.abs(moved[30] - moved[60]) <= 0.01 && Math.abs(moved[120] - moved[60]) <= 0.01, JSON.stringify(moved));
    check('a drag of a third of the screen\'s width steers one lane (1.5 units)', Math.abs(moved[60] - 1.5) <= 0.05, `${moved[60]}`);
  }

  // --- play: tap, drag, the level with its cameras, the spin wheel, the shop -------------------
  const { context, page } = await open(browser, server.url + '?fixed', errors);
  await ready(page, 1);
  const cdp = await context.newCDPSession(page);
  const shot = async (name) => {
    await page.screenshot({ path: join(artifacts, `${name}.png`) });
    const { hits, world } = overlaps(await textBoxes(page));
    check(`${name}: no interface text overlaps another text`, hits.length === 0, hits.join('; '));
    check(`${name}: no world label overlaps another`, world.length === 0, world.join('; '));
    const over = await overSurfaces(page);
    check(`${name}: no world label is drawn over a nearer gate's panel`, over.length === 0, over.join('; '));
    console.log(`screenshot: ${join(artifacts, name + '.png')}`);
  };
  const view = () => page.evaluate(() => {
    const v = window.ravelio.module.view();
    return { lines: v[2], camera: [v[11], v[12], -v[13]] };  // the camera back in the game's axes
  });
  let s = await status(page);
  check('the game has levels', s.levels > 0, `${s.levels} levels`);
  check('before the start the follow camera places the view', s.camera === 'FollowCamera', `camera ${s.camera}`);
  check('the first screen shows how to play', await page.$eval('.hint', (h) => h.classList.contains('shown') && /Drag to steer/.test(h.textContent)));
  check('the top bar shows the level and the purse', /Level 1/.test(await page.$eval('.topbar', (b) => b.textContent)));
  await shot('start');

  await tap(page, cdp, 195, 560);
  s = await status(page);
  check('a tap starts the level', s.state === States.Tutorial || s.state === States.OnGame, `state ${s.state}`);
  check('the hint is gone once the player has touched', await page.$eval('.hint', (h) => !h.classList.contains('shown')));

  const x0 = s.playerX;
  await drag(page, cdp, [120, 600], [300, 600]);
  s = await status(page);
  check('a finger drag reaches the engine as a finger', s.mostFingers >= 1, `most fingers ${s.mostFingers}`);
  check('a finger drag moves the hand sideways', typeof x0 === 'number' && Math.abs(s.playerX - x0) > 0.05,
        `x ${x0} -> ${s.playerX}`);

  // The rest of the level is played by the game's autopilot, a quarter second at a time, checking
  // that the view looks from behind and above the hand, then from the finish camera once the hand
  // has crossed the finish line; screenshots of a run with beams, the finish rows and the wheel.
  await page.evaluate(() => window.ravelio.autopilot(true));
  const cameras = new Set();
  const misplaced = [];
  let beams = false, finish = false, midway = false;
  const met = new Set();
  for (let i = 0; i < 4 * 240 && !s.success; ++i) {
    await step(page, 15);
    s = await status(page);
    const v = await view();
    cameras.add(s.camera);
    if (s.camera === 'FollowCamera' && s.player) {
      const [, py, pz] = s.player, [, cy, cz] = v.camera;
      if (!(cy > py + 2 && cz < pz - 2)) misplaced.push(`camera ${v.camera.map((x) => x.toFixed(1))} hand ${s.player.map((x) => x.toFixed(1))}`);
    }
    if (!beams && v.lines > 0 && s.camera === 'FollowCamera') { beams = true; await shot('gates'); }
    // The moments the hand meets a battery station and a stone stack, a few units ahead of it.
    for (const kind of ['station', 'stack']) {
      const d = s.ahead?.[kind];
      if (!met.has(kind) && d != null && d > 2 && d < 9) { met.add(kind); await shot(kind); }
    }
    const progress = await page.evaluate(() => window.ravelio.module.progress());
    if (!midway && progress > 0.45 && s.camera === 'FollowCamera') {
      midway = true;
      const bar = await page.$eval('.topbar .progress i', (i) => (100 * i.getBoundingClientRect().width) / i.parentElement.getBoundingClientRect().width);
      check('the progress bar follows the hand to the finish', Math.abs(bar - progress * 100) < 2, `${bar}% at ${(progress * 100).toFixed(0)}%`);
      await shot('mid-run');
    }
    if (!finish && s.camera === 'FinishCamera') {
      finish = true;
      await step(page, 60);
      await shot('finish-rows');
    }
  }
  check('during the run the view follows from behind and above the hand', misplaced.length === 0, misplaced.slice(0, 3).join('; '));
  check('the finish camera takes over at the finish line', cameras.has('FinishCamera'), [...cameras].join(', '));
  check('beams are drawn during the run', beams);
  // Level 1 has stone stacks; a battery station is shown whenever the level has one.
  check('the run meets a stone stack', met.has('stack'), [...met].join(', '));
  check('the level plays to the success panel', s.success, `state ${s.state}, panels ${s.panels.join(', ')}`);
  await page.evaluate(() => window.ravelio.autopilot(false));
  await step(page, 30);
  await shot('wheel');

  // Claim the wheel's bonus with a tap: the wheel is seen stopped before the next level comes, and
  // the bonus counts up into the purse there; the next level's start shows the shop.
  const level = s.level;
  const purseBefore = s.money;
  const claim = await page.$eval('[data-control-name="ClaimButton"]', (e) => { const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
  await tap(page, cdp, ...claim);
  check('a claim waits while the stopped wheel is seen', (await status(page)).level === level &&
        await page.$eval('#hud', (h) => h.classList.contains('claiming')));
  await shot('claim');
  for (let i = 0; i < 20 && s.level === level; ++i) {
    await step(page, 30);
    s = await status(page);
  }
  check('the next level follows the claim', s.level === level + 1, `level ${level} -> ${s.level}`);
  const counting = Number(await page.$eval('.topbar .amount', (a) => a.textContent));
  check('the bonus counts up into the purse as the next level starts', counting < s.money && counting >= purseBefore,
        `shown ${counting}, purse ${purseBefore} -> ${s.money}`);
  await step(page, 60);
  check('the purse shows the whole bonus after a second', Number(await page.$eval('.topbar .amount', (a) => a.textContent)) === s.money);
  const recording = await page.evaluate(() => window.ravelio.recording());
  const claimedMoney = s.money;
  await shot('shop');
  check('no element keeps the name of a control it no longer shows',
        (await page.$$('#hud [data-control-name]:not([data-control])')).length === 0);
  // The rewarded ad: "FREE" shows a full-screen ad with a countdown; closing it forfeits the reward.
  const upgradesBefore = (await status(page)).upgrades;
  const free = await pressVisible(page, 'AdArea');
  if (free) {
    await step(page, 2);
    check('"FREE" shows an ad first', await page.$eval('.ad', (a) => a.classList.contains('shown') && /Reward in/.test(a.textContent)));
    await page.screenshot({ path: join(artifacts, 'ad.png') });
    await page.click('.ad .close');
    await step(page, 5);
    check('closing the ad forfeits the reward', JSON.stringify((await status(page)).upgrades) === JSON.stringify(upgradesBefore));
    await pressVisible(page, 'AdArea');
    await step(page, 60 * 6);
    await step(page, 5);
    const after = (await status(page)).upgrades;
    check('an ad watched to its end grants the upgrade level', Object.keys(after).some((k) => after[k] > upgradesBefore[k]),
          `${JSON.stringify(upgradesBefore)} -> ${JSON.stringify(after)}`);
  } else {
    check('the shop offers "FREE"', false);
  }
  // A finger that lands on a card and slides onto the grass buys nothing; a tap on it buys.
  const cards = await shopCards(page);
  check('the shop shows its cards', cards.length >= 2, `${cards.length} cards`);
  let money = (await status(page)).money;
  await drag(page, cdp, [cards[0].x, cards[0].y], [cards[0].x + 20, cards[0].y - 200]);
  s = await status(page);
  check('a drag that starts on a shop card buys nothing', s.money === money && s.state === States.PreGame,
        `money ${money} -> ${s.money}, state ${s.state}`);
  await tap(page, cdp, cards[0].x, cards[0].y);
  s = await status(page);
  check('a tap on a shop card buys', s.money < money && s.state === States.PreGame,
        `${cards[0].name}: ${money} -> ${s.money}, state ${s.state}`);

  // --- the run recorded in the page replays identically on the command line ------------------
  const bin = process.env.RAVELIO_BIN;
  if (bin) {
    const dir = mkdtempSync(join(tmpdir(), 'ravelio-replay-'));
    writeFileSync(join(dir, 'run.jsonl'), recording);
    const out = spawnSync(bin, ['play', '--json', '--replay', join(dir, 'run.jsonl'), '--data-dir', join(dir, 'data'),
                                '--assets-dir', resolve(dist, '../../../assets')], { encoding: 'utf8' });
    const line = out.status === 0 ? JSON.parse(out.stdout.trim().split('\n').pop()) : null;
    check('a run recorded in the page replays identically on the command line', line && line.money === claimedMoney && line.result === 'win',
          line ? `page purse ${claimedMoney}, replay ${JSON.stringify(line)}` : `exit ${out.status}: ${out.stderr}`);
    rmSync(dir, { recursive: true, force: true });
  } else {
    console.log('skip the command-line replay (RAVELIO_BIN names no ravelio program)');
  }

  // --- settings: the toggles, the recording, Reset with a confirmation ------------------------
  await pressNamed(page, /^SettingsButton$/);
  await step(page, 40);
  check('the settings sheet opens under the toggles', await page.$eval('.sheet', (e) => e.classList.contains('shown')));
  const toggles = await page.$$eval('.ui[role="switch"]', (els) => els.map((e) => {
    const r = e.getBoundingClientRect(), name = e.querySelector('.name');
    return { w: r.width, h: r.height, label: name?.textContent, fits: name ? name.scrollWidth <= name.clientWidth + 1 : false,
             state: getComputedStyle(e, '::after').content };
  }));
  check('settings toggles are at least 48 px, named in full, with ON or OFF on them',
        toggles.length >= 2 && toggles.every((t) => t.w >= 48 && t.h >= 48 && t.fits && /ON|OFF/.test(t.state)) &&
        toggles.some((t) => t.label === 'Vibration'), JSON.stringify(toggles));
  await shot('settings');
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('.sheet button:nth-child(2)')]);
  check('the settings sheet saves the run\'s recording', /\.jsonl$/.test(file.suggestedFilename()));
  const before = await status(page);
  await page.click('.sheet button:nth-child(1)');
  check('Reset asks first', await page.$eval('.dialog', (d) => d.classList.contains('shown')));
  await page.click('.dialog button:not(.yes)');
  await step(page, 10);
  check('a cancelled Reset changes nothing', (await status(page)).frame > before.frame && !(await page.$eval('.dialog', (d) => d.classList.contains('shown'))));
  await pressNamed(page, /^SettingsButton$/);
  await step(page, 40);

  // --- a desktop with a mouse -------------------------------------------------------------------
  {
    const desk = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const p = await desk.newPage();
    p.on('pageerror', (e) => errors.push(`desktop: page error: ${e.message}`));
    p.on('console', (m) => { if (m.type() === 'error') errors.push(`desktop: console: ${m.text()}`); });
    await p.goto(server.url + '?fixed');
    await ready(p, 1);
    const width = await p.$eval('#game', (g) => g.clientWidth);
    check('on a wide screen the game keeps a phone\'s shape', Math.abs(width - 450) <= 1, `${width} px wide`);
    const box = await p.$eval('#view', (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top }; });
    await p.mouse.move(box.x + 100, box.y + 500);
    await p.mouse.down();
    for (let i = 1; i <= 6; ++i) { await p.mouse.move(box.x + 100 + 30 * i, box.y + 500); await step(p, 1); }
    await p.mouse.up();
    await step(p, 1);
    check('a mouse drag steers like a finger', (await status(p)).mostFingers >= 1);
    await desk.close();
  }

  // --- saved progress -------------------------------------------------------------------------
  const toggle = await pressNamed(page, /sound/i);
  check('the sound toggle can be pressed', !!toggle);
  await step(page, 2);
  s = await status(page);
  const saved = await page.evaluate(() => localStorage.getItem('ravelio:/data/store.json'));
  check('the store is kept in localStorage', !!saved && saved.includes('"version"'));
  await page.screenshot({ path: join(artifacts, 'ravelio.png') });
  console.log(`screenshot: ${join(artifacts, 'ravelio.png')}`);
  await page.reload();
  await ready(page, 1);
  const after = await status(page);
  const again = (await controls(page)).find((c) => /sound/i.test(c.name ?? ''));
  check('a reload keeps the settings', again && again.on !== toggle.on, `sound ${toggle.on ? 'on' : 'off'} -> ${again?.on ? 'on' : 'off'}`);
  check('a reload keeps the level, the purse and the upgrades', after.level === s.level && after.money === s.money &&
        JSON.stringify(after.upgrades) === JSON.stringify(s.upgrades) && Object.values(s.upgrades).some((n) => n > 0),
        `level ${s.level} -> ${after.level}, money ${s.money} -> ${after.money}, ` +
        `upgrades ${JSON.stringify(s.upgrades)} -> ${JSON.stringify(after.upgrades)}`);
  // Between the cards the view shows: a tap there starts the level like any tap off the controls.
  await step(page, 30);
  const [a, b] = await shopCards(page);
  money = after.money;
  await tap(page, cdp, (a.right + b.left) / 2, a.y);
  s = await status(page);
  check('a tap in the gap between the shop cards starts the level', (s.state === States.Tutorial ||
        s.state === States.OnGame) && s.money === money, `state ${s.state}, money ${money} -> ${s.money}`);
  // A lost level (given up, as the command line's give-up does) shows the retry panel.
  await step(page, 60);
  await page.evaluate(() => window.ravelio.giveUp());
  await step(page, 90);
  s = await status(page);
  check('a lost level shows its panel', s.state === States.Fail && !s.success && s.panels.length > 0,
        `state ${s.state}, panels ${s.panels.join(', ')}`);
  await shot('lost');
  await context.close();

  // --- the starts of the later levels: rows of gates a few units apart --------------------------
  // The next row's values and captions stand behind the near row's panels on the screen.
  for (const level of [5, 6, 7]) {
    const { context: c, page: p } = await open(browser, server.url + '?fixed', errors, {
      init: (last) => localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: last, TutorialFinished: 1 }, floats: {} })),
      arg: level - 1,
    });
    await ready(p, 1);
    await step(p, 2);
    const name = `level-${level}-start`;
    await p.screenshot({ path: join(artifacts, `${name}.png`) });
    const s = await status(p);
    const { world } = overlaps(await textBoxes(p));
    const over = await overSurfaces(p);
    check(`${name}: the level's own start, no world label over another or over a nearer gate's panel`,
          s.level === level && world.length === 0 && over.length === 0, [`level ${s.level}`, ...world, ...over].join('; '));
    console.log(`screenshot: ${join(artifacts, name + '.png')}`);
    await c.close();
  }

  // --- a battery station, on a fixture level when the shipped first level has none ---------------
  // The first level with a station in the hand's lane, its thresholds low enough for the beams to
  // raise its level before the hand reaches it: the cells light up as it rises, the hand stays seen.
  if (!met.has('station')) {
    const level = JSON.parse(readFileSync(join(repo, 'assets/Levels/Level 0.json'), 'utf8'));
    const placed = (x, z) => ({ LocalPosition: [x, 0, z], LocalRotation: [0, 0, 0, 1], LocalScale: [1, 1, 1] });
    level.levelObjects.push({
      Object: 'Templates/BatteryStation', ActiveSelf: true, RootTransfrom: placed(0, 17), ChildTransfrom: placed(0, 0),
      ParametersJSON: JSON.stringify({ batteryStaminaValue: [0.2, 0.2, 0.2, 0.2], batteryEvolveValue: [2, 4, 6, 8] }),
    });
    const files = { '/assets/Levels/Level 0.json': JSON.stringify(level) };
    const { context: c, page: p } = await open(browser, server.url + '?fixed', errors,
                                               { init: (f) => { window.RAVELIO_FILES = f; }, arg: files });
    await ready(p, 1);
    await p.evaluate(() => window.ravelio.autopilot(true));
    const cd = await c.newCDPSession(p);
    await tap(p, cd, 195, 560);
    const taken = new Set();
    for (let i = 0; i < 4 * 60 && taken.size < 2; ++i) {
      await step(p, 15);
      const d = (await status(p)).ahead?.station;
      for (const [name, near, far] of [['station', 5, 9], ['station-near', 1.5, 4]]) {
        if (taken.has(name) || d == null || d < near || d > far) continue;
        taken.add(name);
        await p.screenshot({ path: join(artifacts, `${name}.png`) });
        const { hits, world } = overlaps(await textBoxes(p));
        check(`${name}: no text overlaps another`, hits.length === 0 && world.length === 0, [...hits, ...world].join('; '));
        console.log(`screenshot: ${join(artifacts, name + '.png')}`);
      }
    }
    check('a battery station is met on the fixture level', taken.size === 2, [...taken].join(', '));
    await c.close();
  }

  // --- the autopilot plays on from level to level ------------------------------------------------
  // Switched on from the start, it plays level after level; each new level is built before it looks
  // at it, so it finds the gates, stone stacks and capsules of every level it reaches.
  {
    const { context: c, page: p } = await open(browser, server.url + '?fixed&autopilot', errors);
    await ready(p, 1);
    const seen = new Map();  // level -> what the pilot found once the run had begun
    let st = await status(p);
    for (let i = 0; i < 4 * 60 * 12 && !seen.has(4); ++i) {
      await step(p, 15);
      st = await status(p);
      const running = st.state === States.Tutorial || st.state === States.OnGame;
      if (running && !seen.has(st.level) && st.pilotSees) seen.set(st.level, st.pilotSees);
    }
    for (const level of [1, 2, 3]) {
      const s3 = seen.get(level);
      check(`the page's autopilot reaches level ${level} and sees its track`,
            // the first level, a warm-up, has no gates
            !!s3 && (level === 1 || s3.gates > 0) && s3.stacks > 0 && s3.capsules > 0,
            s3 ? `gates ${s3.gates}, stacks ${s3.stacks}, capsules ${s3.capsules}` : `stopped at level ${st.level}`);
    }
    await c.close();
  }

  // --- storage that is full or missing --------------------------------------------------------
  for (const [name, says, init] of [
    ['full storage', /full/, () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key.includes('store.json')) throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    }],
    ['missing storage', /not available/, () => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
    }],
  ]) {
    const { context: c, page: p } = await open(browser, server.url + '?fixed', errors, { init });
    await ready(p, 1);
    await pressNamed(p, /sound/i);
    await step(p, 30);
    const shown = await p.$eval('#message', (m) => m.classList.contains('shown') ? m.textContent : '');
    check(`${name} gives a visible message`, says.test(shown), shown);
    const frames = await p.evaluate(() => window.ravelio.frames);
    await step(p, 30);
    check(`${name}: the game goes on`, (await p.evaluate(() => window.ravelio.frames)) > frames);
    await c.close();
  }

  // --- storage that was full before the visit: what is saved is still played -----------------
  {
    const { context: c, page: p } = await open(browser, server.url + '?fixed', errors, {
      init: () => {
        if (!localStorage.getItem('ravelio:/data/store.json')) {
          localStorage.setItem('ravelio:/data/store.json', JSON.stringify({ version: 1, ints: { LastLevel: 3, Money: 777 }, floats: {} }));
        }
        Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
      },
    });
    const s = await status(p);
    check('full storage at load: the saved level and purse are played', s.level === 4 && s.money === 777,
          `level ${s.level}, money ${s.money}`);
    const said = await p.evaluate(() => window.ravelio.messages);
    check('full storage at load says that new progress cannot be saved', said.some((m) => /cannot be saved/.test(m)) &&
          await p.$eval('#message', (m) => m.classList.contains('shown')), said.join(' | '));
    const frames = await p.evaluate(() => window.ravelio.frames);
    await step(p, 30);
    check('full storage at load: the game goes on', (await p.evaluate(() => window.ravelio.frames)) > frames);
    await c.close();
  }

  // --- saved progress that cannot be read -----------------------------------------------------
  {
    const damaged = [];
    const { context: c, page: p } = await open(browser, server.url + '?fixed', damaged, {
      init: () => { if (!sessionStorage.getItem('damaged')) { sessionStorage.setItem('damaged', '1'); localStorage.setItem('ravelio:/data/store.json', '{"version": 1, "ints": {'); } },
    });
    const kept = await p.evaluate(() => localStorage.getItem('ravelio:/data/store.json.corrupt-1'));
    check('unreadable progress is kept aside in the browser\'s storage', kept === '{"version": 1, "ints": {');
    const shown = await p.$eval('#message', (m) => m.textContent);
    check('unreadable progress gives a visible message', /kept aside/.test(shown), shown);
    check('the game reports the unreadable store once and starts', damaged.length === 1 && /store/.test(damaged[0]) &&
          (await status(p)).level === 1, damaged.join(' | '));
    await p.reload();
    await ready(p, 1);
    check('the unreadable store is not read again at the next visit', damaged.length === 1 &&
          (await p.evaluate(() => localStorage.getItem('ravelio:/data/store.json.corrupt-2'))) === null);
    await c.close();
  }

  // --- the one-file export -------------------------------------------------------------------
  const single = join(dist, 'ravelio.html');
  let size = 0;
  try { size = statSync(single).size; } catch { size = 0; }
  if (size > 0) {
    check('the one-file export is at most 1.5 MB', size <= SINGLE_FILE_CAP, `${(size / 1024).toFixed(0)} KB`);
    const { context: c, page: p } = await open(browser, pathToFileURL(single).href, errors);
    const first = await p.evaluate(() => window.ravelio.firstFrameMs);
    check('the one-file export plays from file://', first !== null, `first frame ${first.toFixed(0)} ms`);
    await p.screenshot({ path: join(artifacts, 'ravelio-single-file.png') });
    await c.close();
  } else {
    check('the one-file export exists (./scripts/web.sh --single-file)', false, single);
  }

  check('no errors in the console', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
console.log(checks.failures === 0 ? 'browser test passed' : `browser test: ${checks.failures} check(s) failed`);
process.exit(checks.failures === 0 ? 0 : 1);
