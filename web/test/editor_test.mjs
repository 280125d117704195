// The level editor's browser test (the page with ?editor), as a designer uses it: on a phone with a
// finger, then on a desktop with the mouse and keyboard; then the saved file on the command line.
//   node test/editor_test.mjs <dist dir> <artifact dir>
// Places a gate, a stack and an obstacle (and the finish), moves one on the grid, edits a value,
// is refused an out-of-range one with the check's message, undoes and redoes, comes back after a
// reload, play-tests with the autopilot to the finish and back, reads the scores, saves; then
// `ravelio validate` and `ravelio play --level` take the file, and opening and saving it again (and
// a shipped level) gives the same bytes. Also the one-file export's editor from file://.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { check, checks, launch, PHONE } from './browser.mjs';
import { serve } from './serve.mjs';

const [distArg, artifactArg] = process.argv.slice(2);
const dist = resolve(distArg ?? '../build/web/dist');
const artifacts = resolve(artifactArg ?? '../build/web/test-artifacts');
const assets = resolve(dist, '../../../assets');
mkdirSync(artifacts, { recursive: true });
const DESKTOP = { width: 1280, height: 800 };
const PLAY_TIMEOUT_MS = 120000;
const errors = [];
const work = mkdtempSync(join(tmpdir(), 'ravelio-editor-'));

const state = (page) => page.evaluate(() => window.ravelio.editor.state());
const text = (page) => page.evaluate(() => JSON.parse(window.ravelio.editor.text()));
const at = (page, x, z) => page.evaluate(([a, b]) => window.ravelio.editor.toScreen(a, b), [x, z]);
const shot = (page, name) => page.screenshot({ path: join(artifacts, `editor-${name}.png`) });
const centre = (page, selector) => page.$eval(selector, (e) => {
  e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const r = e.getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
});
const records = async (page, template) => (await text(page)).levelObjects.filter((r) => r.Object === template);
const ready = (page) => page.waitForFunction(() => window.ravelio?.editor, null, { timeout: 30000 });

// A finger drag through the DevTools protocol (Playwright's touchscreen only taps).
async function touchDrag(cdp, from, to, moves = 10) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from[0], y: from[1] }] });
  for (let i = 1; i <= moves; ++i) {
    const t = i / moves;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function mouseDrag(page, from, to) {
  await page.mouse.move(...from);
  await page.mouse.down();
  for (let i = 1; i <= 8; ++i) await page.mouse.move(from[0] + (to[0] - from[0]) * i / 8, from[1] + (to[1] - from[1]) * i / 8);
  await page.mouse.up();
}

// The palette's first entry of a group whose label matches.
async function paletteEntry(page, group, label) {
  return page.evaluate(([g, l]) => {
    const section = [...document.querySelectorAll('#editor .palette .group')].find((s) => s.querySelector('h3').textContent === g);
    const item = [...(section?.querySelectorAll('.item') ?? [])].find((b) => new RegExp(l, 'i').test(b.textContent));
    if (!item) return null;
    item.id = `entry-${Math.random().toString(36).slice(2)}`;
    return { selector: `#${item.id}`, template: item.dataset.template };
  }, [group, label.source]);
}

async function setField(page, name, value) {
  const input = page.locator(`#editor .panel .field[data-field="${name}"] input, #editor .panel .field[data-field="${name}"] select`).first();
  if ((await input.getAttribute('type')) === 'checkbox') await input.setChecked(!!value);
  else if ((await input.evaluate((e) => e.tagName)) === 'SELECT') await input.selectOption(String(value));
  else { await input.fill(String(value)); await input.press('Enter'); await input.blur(); }
}
const fieldValue = (page, name) => page.$eval(`#editor .panel .field[data-field="${name}"] input`, (e) => e.value);
const faultShown = (page) => page.$eval('#editor .panel .fault', (e) => (e.classList.contains('shown') ? e.textContent : ''));

function cli(args) {
  const bin = process.env.RAVELIO_BIN;
  return spawnSync(bin, [...args, '--assets-dir', assets], { encoding: 'utf8' });
}

const server = await serve(dist);
const browser = await launch();
try {
  const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  await page.goto(server.url + '?editor&speed=6');
  await ready(page);
  const cdp = await context.newCDPSession(page);

  // --- a phone: an empty level, the palette, objects placed with a finger -------------------------
  let s = await state(page);
  const groups = await page.$$eval('#editor .palette h3', (els) => els.map((e) => e.textContent));
  check('the editor opens on an empty level with the palette grouped', s.records === 0 && groups.length >= 5, groups.join(', '));
  await shot(page, 'empty-phone');
  const gate = await paletteEntry(page, 'Gates', /rate/);
  const stack = await paletteEntry(page, 'Stacks', /./);
  check('the palette has fire-rate gates and stone stacks', !!gate && !!stack, JSON.stringify([gate, stack]));
  await touchDrag(cdp, await centre(page, gate.selector), await at(page, -2.1, 4.2));
  await touchDrag(cdp, await centre(page, stack.selector), await at(page, 1.4, 7.1));
  const [placedGate] = await records(page, gate.template);
  const [placedStack] = await records(page, stack.template);
  check('a finger drags a gate and a stack from the palette onto the track, snapped to the 0.5 grid',
        placedGate?.RootTransfrom.LocalPosition[0] === -2 && placedGate?.RootTransfrom.LocalPosition[2] === 4 &&
        placedStack?.RootTransfrom.LocalPosition[0] === 1.5 && placedStack?.RootTransfrom.LocalPosition[2] === 7,
        JSON.stringify([placedGate?.RootTransfrom.LocalPosition, placedStack?.RootTransfrom.LocalPosition]));
  s = await state(page);
  check('the placed object is selected and its panel is shown', s.selected === 1 &&
        await page.$eval('#editor .panel', (e) => e.classList.contains('shown') && e.getBoundingClientRect().height > 100));
  await shot(page, 'panel-phone');
  // A finger on the empty track scrolls the view.
  const before = await page.evaluate(() => window.ravelio.editor.place());
  await page.tap('#editor .panel .close');
  await touchDrag(cdp, await at(page, 3.2, 2), await at(page, 3.2, -3));
  const after = await page.evaluate(() => window.ravelio.editor.place());
  check('a finger on the empty track scrolls along it', after.z0 > before.z0 + 2, `${before.z0} -> ${after.z0}`);
  // Two fingers spreading apart zoom in.
  const [mx, my] = await at(page, 0, after.z0 + 6);
  const pinch = async (type, d) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] :
    [{ x: mx - d, y: my, id: 1 }, { x: mx + d, y: my, id: 2 }] });
  await pinch('touchStart', 30);
  for (let d = 40; d <= 90; d += 10) await pinch('touchMove', d);
  await pinch('touchEnd', 0);
  const zoomed = await page.evaluate(() => window.ravelio.editor.place());
  check('two fingers spreading apart zoom in', zoomed.scale > after.scale * 2, `${after.scale} -> ${zoomed.scale}`);
  for (let i = 0; i < 5; ++i) await page.tap('#editor .zoom button:last-child');  // and the − button back out

  // --- a desktop: the mouse and the keyboard -------------------------------------------------------
  await page.setViewportSize(DESKTOP);
  await page.waitForTimeout(100);
  const obstacle = await paletteEntry(page, 'Obstacles', /saw/);
  const finishLine = await paletteEntry(page, 'Finish', /line/);
  const finishArea = await paletteEntry(page, 'Finish', /area|rows/);
  check('the palette has obstacles and the finish', !!obstacle && !!finishLine && !!finishArea);
  await page.evaluate(() => window.ravelio.editor.showZ(0));
  await mouseDrag(page, await centre(page, obstacle.selector), await at(page, 2.2, 10.2));
  const [placedObstacle] = await records(page, obstacle.template);
  check('the mouse drags an obstacle onto the track', placedObstacle?.RootTransfrom.LocalPosition[2] === 10,
        JSON.stringify(placedObstacle?.RootTransfrom.LocalPosition));
  // The finish: a click places an object in the middle of the view; the panel puts it in place.
  await page.click(finishLine.selector);
  await setField(page, 'x (across)', 0);
  await setField(page, 'z (along)', 14);
  await page.click(finishArea.selector);
  await setField(page, 'x (across)', 0);
  await setField(page, 'z (along)', 16);
  s = await state(page);
  check('a level of five objects with no faults', s.records === 5 && s.faults.length === 0, JSON.stringify(s.faults));
  // Moving the gate with the mouse: snapped, one undo step.
  const undoBefore = s.undo;
  await page.evaluate(() => window.ravelio.editor.showZ(-1));
  await mouseDrag(page, await at(page, -2, 4), await at(page, -0.8, 5.3));
  const [movedGate] = await records(page, gate.template);
  s = await state(page);
  check('dragging the gate moves it on the grid as one undo step', movedGate.RootTransfrom.LocalPosition[0] === -1 &&
        movedGate.RootTransfrom.LocalPosition[2] === 5.5 && s.undo === undoBefore + 1 && s.selected === 0,
        `${JSON.stringify(movedGate.RootTransfrom.LocalPosition)}, undo ${undoBefore} -> ${s.undo}`);
  await shot(page, 'objects');

  // The panel: a value within the limits is taken, one outside them refused with the check's message.
  const gateParameter = (await page.$$eval('#editor .panel .field', (els) => els.map((e) => e.dataset.field))).find((f) => /FireRate/.test(f));
  await setField(page, gateParameter, 20);
  const edited = JSON.parse((await records(page, gate.template))[0].ParametersJSON)[gateParameter];
  check('a gate value within the limits is taken', edited === 20, `${gateParameter} = ${edited}`);
  // The stack's lock pieces: a count within the limits is taken, one above them refused.
  await page.mouse.click(...await at(page, 1.5, 7));
  await setField(page, 'stoneLockLimit', 5);
  await setField(page, 'stoneLockLimit', 99);
  const refusal = await faultShown(page);
  const locks = () => records(page, stack.template).then(([r]) => JSON.parse(r.ParametersJSON).stoneLockLimit);
  const kept = await locks();
  check('an out-of-range value is refused with the check\'s message naming the field',
        /stoneLockLimit/.test(refusal) && kept === 5 && Number(await fieldValue(page, 'stoneLockLimit')) === 5, refusal);
  await shot(page, 'panel-error');
  // Undo and redo, from the keyboard.
  await page.click('#editor .track canvas', { position: { x: 5, y: 5 } });  // focus leaves the panel
  await page.keyboard.press('Control+z');
  const undoneLocks = await locks();
  await page.keyboard.press('Control+z');
  const undone = JSON.parse((await records(page, gate.template))[0].ParametersJSON)[gateParameter];
  await page.keyboard.press('Control+Shift+z');
  await page.keyboard.press('Control+Shift+z');
  const redone = JSON.parse((await records(page, gate.template))[0].ParametersJSON)[gateParameter];
  check('Ctrl+Z undoes the edits one by one and Ctrl+Shift+Z redoes them', undoneLocks !== 5 && undone !== 20 &&
        redone === 20 && (await locks()) === 5, `locks ${undoneLocks}, ${gateParameter} ${undone} -> ${redone}`);
  await page.evaluate(() => window.ravelio.editor.select(0));
  await page.keyboard.press('Control+d');
  s = await state(page);
  await page.keyboard.press('ArrowRight');
  const nudged = (await text(page)).levelObjects[s.selected].RootTransfrom.LocalPosition;
  await page.keyboard.press('Delete');
  const afterDelete = await state(page);
  await page.keyboard.press('Control+z');
  const afterUndo = await state(page);
  await page.keyboard.press('Control+y');
  const afterRedo = await state(page);
  check('Ctrl+D duplicates, an arrow nudges by 0.5, Delete deletes, Ctrl+Z brings it back, Ctrl+Y deletes it again',
        s.records === 6 && nudged[0] === -0.5 && nudged[2] === 6.5 && afterDelete.records === 5 && afterUndo.records === 6 &&
        afterRedo.records === 5, `${s.records}, ${JSON.stringify(nudged)}, ${afterDelete.records}, ${afterUndo.records}, ${afterRedo.records}`);
  s = await state(page);

  // Never lose work: a reload brings back the level and its undo points.
  const kept5 = await page.evaluate(() => window.ravelio.editor.text());
  await page.reload();
  await ready(page);
  const back = await state(page);
  check('a reload brings back the level with its undo points', (await page.evaluate(() => window.ravelio.editor.text())) === kept5 &&
        back.undo === s.undo && back.redo === s.redo, `undo ${s.undo} -> ${back.undo}`);

  // The scores of the balancing models, shown for the level as it is.
  await page.waitForFunction(() => window.ravelio.editor.state().scores, null, { timeout: 60000 });
  s = await state(page);
  const shownScores = await page.$eval('#editor .scores', (e) => e.textContent);
  check('the autopilot\'s and the no-input player\'s finish rows are shown', s.scores.ok && /Autopilot/.test(shownScores) &&
        /No input/.test(shownScores), `${shownScores} ${JSON.stringify(s.scores)}`);
  for (let i = 0; i < 2; ++i) await page.click('#editor .zoom button:last-child');  // the whole level in view
  await page.evaluate(() => window.ravelio.editor.showZ(-2));
  await shot(page, 'scores');
  const shownStrong = s.scores.strong;

  // Play-test with the autopilot from the start, to the finish, and back where the editing was.
  await page.evaluate(() => window.ravelio.editor.select(1));
  const placeBefore = await page.evaluate(() => window.ravelio.editor.place());
  const undoPoints = (await state(page)).undo;
  await page.check('#editor .bar input[type=checkbox]');
  await page.click('#editor .bar button.primary');
  await page.waitForTimeout(1500);
  s = await state(page);
  check('Play shows the level in the game\'s view', s.playing && await page.$eval('#game', (e) => getComputedStyle(e).display !== 'none'));
  await shot(page, 'playtest');
  await page.waitForFunction(() => window.ravelio.editor.state().ended, null, { timeout: PLAY_TIMEOUT_MS });
  s = await state(page);
  check('the autopilot plays the level to the finish', s.ended?.won === true, JSON.stringify(s.ended));
  await shot(page, 'playtest-end');
  await page.click('.playtest-end button');
  s = await state(page);
  const placeAfter = await page.evaluate(() => window.ravelio.editor.place());
  check('back in the editor as it was left: selection, view and undo points', !s.playing && s.selected === 1 &&
        s.undo === undoPoints && placeAfter.z0 === placeBefore.z0 && placeAfter.scale === placeBefore.scale);

  // From the selected object, by hand: the hand starts just before it; Escape goes back.
  await page.uncheck('#editor .bar input[type=checkbox]');
  await page.click('#editor .bar button:has-text("From selected")');
  await page.waitForTimeout(300);
  const handZ = await page.evaluate(() => JSON.parse(window.ravelio.module.status()).player?.[2]);
  await page.keyboard.press('Escape');
  s = await state(page);
  check('a play-test from the selected stack (z 7) starts the hand just before it; Escape ends it',
        handZ > 2 && handZ < 7 && !s.playing && s.selected === 1, `hand at z ${handZ}`);

  // Save: the file as `ravelio level save` writes it.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#editor .bar button:has-text("Save")')]);
  const saved = join(work, 'editor level.json');
  await download.saveAs(saved);
  const savedText = readFileSync(saved, 'utf8');
  check('Save downloads the level file', JSON.parse(savedText).levelObjects.length === 5, download.suggestedFilename());

  // Opening the saved file and saving it unchanged gives the same bytes; so does a shipped level.
  const roundTrip = async (file) => {
    await page.click('#editor .bar button:has-text("Open")');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#editor .sheet button:has-text("device")')]);
    await chooser.setFiles(file);
    await page.waitForFunction((name) => window.ravelio.editor.state().name === name, file.split('/').pop());
    const [again] = await Promise.all([page.waitForEvent('download'), page.click('#editor .bar button:has-text("Save")')]);
    const out = join(work, 'again.json');
    await again.saveAs(out);
    return readFileSync(out, 'utf8') === readFileSync(file, 'utf8');
  };
  check('the saved file opened and saved unchanged gives the same bytes', await roundTrip(saved));
  check('a shipped level opened and saved unchanged gives the same bytes', await roundTrip(join(assets, 'Levels', 'Level 3.json')));

  // A file that cannot be read: a message naming the field; the level being edited stays.
  const broken = join(work, 'broken.json');
  const bad = JSON.parse(savedText);
  bad.levelObjects[0].RootTransfrom.LocalPosition = 'here';
  writeFileSync(broken, JSON.stringify(bad, null, 4));
  const keptText = await page.evaluate(() => window.ravelio.editor.text());
  await page.click('#editor .bar button:has-text("Open")');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#editor .sheet button:has-text("device")')]);
  await chooser.setFiles(broken);
  await page.waitForFunction(() => window.ravelio.messages.some((m) => m.includes('cannot be opened')), null, { timeout: 10000 })
    .catch(() => {});
  const message = await page.evaluate(() => window.ravelio.messages.at(-1));
  check('a broken file is refused with a message naming the field, and the level stays',
        /LocalPosition/.test(message) && (await page.evaluate(() => window.ravelio.editor.text())) === keptText, message);

  // A shipped level from the list.
  await page.click('#editor .bar button:has-text("Open")');
  const listed = await page.$$eval('#editor .sheet [data-file]', (els) => els.map((e) => e.dataset.file));
  await page.click('#editor .sheet [data-file="Level 1.json"]');
  s = await state(page);
  check('the game\'s levels are listed and open', listed.length >= 20 && s.name === 'Level 1.json' && s.records > 5, `${listed.length} listed`);

  // The command line takes the saved file.
  if (process.env.RAVELIO_BIN) {
    const valid = cli(['validate', saved]);
    check('ravelio validate passes the saved file', valid.status === 0, (valid.stdout + valid.stderr).trim());
    const played = cli(['play', '--level', saved, '--json', '--data-dir', join(work, 'data')]);
    const line = played.status === 0 ? played.stdout.trim().split('\n').pop() : '';
    check('ravelio play --level plays the saved file', played.status === 0 && /win/.test(line), `exit ${played.status}: ${line || played.stderr.trim()}`);
    const run = line ? JSON.parse(line) : {};
    check('the command line\'s autopilot stops on the finish row the editor showed for it', run.finishRow === shownStrong.finishRow,
          `page ${shownStrong.finishRow}, command line ${run.finishRow}`);
  } else {
    console.log('skip the command-line checks (RAVELIO_BIN names no ravelio program)');
  }
  await context.close();

  // --- the one-file export, from file:// --------------------------------------------------------
  const single = await browser.newContext({ viewport: DESKTOP });
  const filePage = await single.newPage();
  filePage.on('pageerror', (e) => errors.push(`file://: page error: ${e.message}`));
  await filePage.goto(pathToFileURL(join(dist, 'ravelio.html')).href + '?editor');
  await ready(filePage);
  await filePage.click('#editor .bar button:has-text("Open")');
  const fileLevels = await filePage.$$eval('#editor .sheet [data-file]', (els) => els.length);
  check('the one-file export opens the editor from file:// with the game\'s levels', fileLevels >= 20, `${fileLevels} levels`);
  await single.close();
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
check('no console errors', errors.length === 0, errors.join('\n'));
console.log(checks.failures ? `${checks.failures} check(s) failed` : 'all editor checks passed');
process.exit(checks.failures ? 1 : 0);
