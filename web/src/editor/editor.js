// The level editor (the page opened with ?editor): the track from above with the game's level
// objects, a palette to place them, a panel for their parameters, undo and redo, files in and out,
// the autopilot's and the no-input player's finish rows, and the play-test in the game's own view.
// The game's module does the work that must agree with the game: its palette, the check of a level
// (`ravelio validate`'s faults), the saved bytes (`ravelio level save`'s), the scores and the play.
import { emptyLevel, LevelDocument, position, snap } from './level_document.js';
import { Files } from './files.js';
import { buildPalette, el } from './palette.js';
import { Panel } from './panel.js';
import { PlayTest } from './playtest.js';
import { CSS } from './style.js';
import { setPosition, TrackView } from './track_view.js';

const SCORE_DELAY_MS = 600;
const LEAD_IN = 3;  // world units before the selected object where a play-test from it starts
const VIEW_KEY = 'ravelio-editor:view';

/** Opens the editor in the page; `loadModule()` gives the game's module. */
export async function startEditor(page, loadModule, { speed, seed }) {
  const style = document.createElement('style');
  style.textContent = CSS;
  document.head.appendChild(style);
  document.body.classList.add('editing');
  document.title = 'Ravelio level editor';
  const root = el(document.body, 'div');
  root.id = 'editor';
  const bar = el(root, 'div', 'bar');
  const palette = el(root, 'div', 'palette');
  const trackArea = el(root, 'div', 'track');
  const canvas = el(trackArea, 'canvas');
  const status = el(trackArea, 'div', 'status');
  const panelRoot = el(root, 'div', 'panel');
  const note = el(root, 'div', 'note');
  note.setAttribute('role', 'status');
  note.addEventListener('click', () => note.classList.remove('shown'));

  const api = window.ravelio ?? (window.ravelio = {});
  api.messages = [];
  const show = (text) => {
    api.messages.push(text);
    note.textContent = text;
    note.classList.add('shown');
    clearTimeout(show.timer);
    show.timer = setTimeout(() => note.classList.remove('shown'), 9000);
  };

  const M = await loadModule();
  try { M.FS.mkdir('/data'); } catch (e) { /* there already */ }
  M.start(seed);  // the module's game, never shown here: the editor's services and play-tests run beside it
  const paletteData = JSON.parse(M.editorPalette());
  const items = new Map();  // template -> its first palette entry (a stack's types share one template)
  for (const item of paletteData.items) if (!items.has(item.template)) items.set(item.template, item);
  const checked = new Map();  // level text -> faults (the last few)
  const check = (text) => {
    if (!checked.has(text)) {
      if (checked.size > 16) checked.delete(checked.keys().next().value);
      checked.set(text, JSON.parse(M.editorCheck(text)).faults ?? []);
    }
    return checked.get(text);
  };

  let view, panel;
  const doc = new LevelDocument((what) => changed(what), show);
  if (!doc.restore()) doc.root = emptyLevel();
  view = new TrackView(canvas, doc, { items, track: paletteData.track, moved: () => panel.draw(false) });
  panel = new Panel(panelRoot, doc, { items, check, duplicate: () => duplicate(), remove: () => remove() });
  const files = new Files(M, doc, { check, show, root });

  // --- the toolbar --------------------------------------------------------------------------------
  const button = (text, title, action, className) => {
    const b = el(bar, 'button', className, text);
    b.type = 'button';
    b.title = title;
    b.addEventListener('click', action);
    return b;
  };
  const nameLabel = el(bar, 'span', 'name');
  button('Open', 'Open a level of the game or a file', () => files.choose());
  button('Save', 'Save the level file (Ctrl+S)', () => files.save());
  const undoButton = button('↶', 'Undo (Ctrl+Z)', () => doc.undo());
  const redoButton = button('↷', 'Redo (Ctrl+Shift+Z, Ctrl+Y)', () => doc.redo());
  const dupButton = button('Duplicate', 'Duplicate the selected object (Ctrl+D)', () => duplicate(), 'wide-only');
  const delButton = button('Delete', 'Delete the selected object (Delete)', () => remove(), 'wide-only');
  el(bar, 'span', 'spacer');
  button('▶ Play', 'Play the level from the start', () => play(false), 'primary');
  const hereButton = button('▶ From selected', 'Play from the selected object', () => play(true));
  const pilotLabel = el(bar, 'label');
  const pilot = el(pilotLabel, 'input');
  pilot.type = 'checkbox';
  pilot.checked = false;  // by hand unless asked
  el(pilotLabel, 'span', '', 'Autopilot');
  const health = el(status, 'span', 'health');
  const scores = el(status, 'span', 'scores');
  const zoom = el(trackArea, 'div', 'zoom');
  el(zoom, 'button', '', '+').addEventListener('click', () => view.zoom(1.25));
  el(zoom, 'button', '', '−').addEventListener('click', () => view.zoom(0.8));

  buildPalette(palette, paletteData.items, view, (record) => {
    doc.change((r) => r.levelObjects.push(record));
    doc.select(doc.records.length - 1);
  });

  // --- editing ------------------------------------------------------------------------------------
  function duplicate() {
    const index = doc.selected;
    if (index < 0) return;
    const copy = structuredClone(doc.records[index]);
    const p = position(copy);
    setPosition(copy, snap(p[0]), snap(p[2] + 1));
    doc.change((r) => r.levelObjects.splice(index + 1, 0, copy));
    doc.select(index + 1);
  }
  function remove() {
    const index = doc.selected;
    if (index < 0) return;
    doc.selected = -1;
    doc.change((r) => r.levelObjects.splice(index, 1));
  }
  function nudge(dx, dz) {
    const record = doc.records[doc.selected];
    if (!record) return;
    const p = position(record);
    doc.change(() => setPosition(record, snap(p[0] + dx), snap(p[2] + dz)));
  }

  let scoreTimer = 0;
  function changed(what) {
    panel.draw(what === 'level');
    // On a phone the panel is a sheet over the track's lower part: the selected object stays in sight.
    if (what === 'selection' && doc.selected >= 0 && getComputedStyle(panelRoot).position === 'absolute') {
      const covered = panelRoot.getBoundingClientRect().top - canvas.getBoundingClientRect().top;
      view.reveal(position(doc.records[doc.selected])[2], covered);
    }
    view.draw();
    const text = doc.text();
    nameLabel.textContent = doc.name;
    nameLabel.title = doc.name;
    undoButton.disabled = !doc.undoList.length;
    redoButton.disabled = !doc.redoList.length;
    dupButton.disabled = delButton.disabled = hereButton.disabled = doc.selected < 0;
    if (what !== 'level') return;
    const faults = check(text);
    const empty = !doc.records.length;  // a fault too, but the way every level begins
    health.textContent = empty ? 'Empty: drag objects in from the palette'
      : faults.length ? `⚠ ${faults.length} fault${faults.length > 1 ? 's' : ''}: ${faults[0].message}` : '✓ valid';
    health.title = faults.map((f) => f.text ?? f.message).join('\n');
    health.classList.toggle('bad', faults.length > 0 && !empty);
    clearTimeout(scoreTimer);
    scores.textContent = faults.length ? '' : 'scoring…';
    api.scores = null;
    if (!faults.length) scoreTimer = setTimeout(() => score(text), SCORE_DELAY_MS);
  }

  // The balancing models' finish rows, for the level as it is now.
  function score(text) {
    if (text !== doc.text()) return;
    if (playing) { scoreTimer = setTimeout(() => score(text), SCORE_DELAY_MS); return; }  // no hitch in a play-test
    const result = JSON.parse(M.editorScore(text, seed));
    api.scores = result;
    if (!result.ok) { scores.textContent = ''; return; }
    const row = (r) => (r ? `${r.won ? 'row ' + r.finishRow : 'lost'}${r.seconds !== undefined ? ` · ${Number(r.seconds).toFixed(1)} s` : ''}` : '–');
    scores.replaceChildren();
    el(el(scores, 'span', 'strong', 'Autopilot: '), 'b', '', row(result.strong));
    el(el(scores, 'span', 'none', 'No input: '), 'b', '', row(result.none));
  }

  // --- the play-test ------------------------------------------------------------------------------
  const back = el(page.game, 'button', 'playtest-back', '◀ Editor');
  back.type = 'button';
  back.hidden = true;
  const end = el(page.game, 'div', 'playtest-end');
  const endText = el(end, 'div');
  const endRow = el(end, 'div', 'row');
  el(endRow, 'button', '', 'Back to the editor').addEventListener('click', () => stopPlay());
  el(endRow, 'button', '', 'Play again').addEventListener('click', () => { const last = playing; stopPlay(); if (last) play(last.here); });
  let playing = null;
  const playtest = new PlayTest(M, page, {
    speed,
    onEnd: (result) => {
      playing.ended = result;
      endText.textContent = result.won ? `Level won: finish row ${result.finishRow}` : 'Level lost';
      end.classList.add('shown');
    },
  });
  back.addEventListener('click', () => stopPlay());
  function play(here) {
    const text = doc.text();
    const faults = check(text);
    if (faults.length) { show(`The level has faults; mend them to play it:\n${faults.map((f) => f.text ?? f.message).join('\n')}`); return; }
    // From the selected object: the hand starts a little before it, so that it meets it.
    const start = paletteData.track.handStart ?? 0;
    const fromZ = here && doc.selected >= 0 ? Math.max(start, position(doc.records[doc.selected])[2] - LEAD_IN) : start;
    document.body.classList.add('playing');
    playing = { here, ended: null, fromZ, autopilot: pilot.checked };
    const result = playtest.start(text, fromZ, pilot.checked);
    if (result.ok === false) {
      stopPlay();
      show((result.faults ?? []).map((f) => f.text ?? f.message).join('\n') || 'The level could not be played.');
      return;
    }
    back.hidden = false;
  }
  function stopPlay() {
    playtest.stop();
    playing = null;
    back.hidden = true;
    end.classList.remove('shown');
    document.body.classList.remove('playing');
    view.resize();
  }

  // --- keyboard -----------------------------------------------------------------------------------
  document.addEventListener('keydown', (e) => {
    const typing = /^(INPUT|SELECT|TEXTAREA)$/.test(e.target?.tagName ?? '');
    const mod = e.ctrlKey || e.metaKey;
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    if (playing) {
      if (key === 'Escape') { e.preventDefault(); stopPlay(); }
      return;
    }
    if (mod && key === 's') { e.preventDefault(); files.save(); return; }
    if (typing) return;
    const step = e.shiftKey ? 2.5 : 0.5;
    const act = {
      Delete: remove, Backspace: remove, Escape: () => doc.select(-1),
      ArrowLeft: () => nudge(-step, 0), ArrowRight: () => nudge(step, 0),
      ArrowUp: () => nudge(0, step), ArrowDown: () => nudge(0, -step),
    }[key];
    if (mod && key === 'z') { e.preventDefault(); if (e.shiftKey) doc.redo(); else doc.undo(); return; }
    if (mod && key === 'y') { e.preventDefault(); doc.redo(); return; }
    if (mod && key === 'd') { e.preventDefault(); duplicate(); return; }
    if (act && !mod) { e.preventDefault(); act(); }
  });

  // --- the window ---------------------------------------------------------------------------------
  const layout = () => {
    root.style.setProperty('--palette-height', `${palette.offsetHeight}px`);
    view.resize();
  };
  window.addEventListener('resize', layout);
  layout();
  try { view.place = JSON.parse(localStorage.getItem(VIEW_KEY) ?? 'null'); } catch (e) { /* the fitted view */ }
  let viewTimer = 0;
  const keepView = () => {
    clearTimeout(viewTimer);
    viewTimer = setTimeout(() => { try { localStorage.setItem(VIEW_KEY, JSON.stringify(view.place)); } catch (e) { /* full */ } }, 300);
  };
  canvas.addEventListener('pointerup', keepView);
  canvas.addEventListener('wheel', keepView);
  changed('level');
  page.loading.remove();

  // What the browser test reads.
  Object.assign(api, {
    editor: {
      state: () => ({
        records: doc.records.length, selected: doc.selected, undo: doc.undoList.length, redo: doc.redoList.length,
        name: doc.name, playing: !!playing, ended: playing?.ended ?? null, scores: api.scores, faults: check(doc.text()),
      }),
      text: () => doc.text(),
      place: () => view.place,
      showZ: (z) => view.showZ(z),
      select: (index) => doc.select(index),
      toScreen: (x, z) => { const r = canvas.getBoundingClientRect(); const [sx, sy] = view.toScreen(x, z); return [r.left + sx, r.top + sy]; },
    },
    module: M,
  });
  api.firstFrameMs = performance.now();
}
