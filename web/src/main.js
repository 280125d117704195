// The page: starts the game's WebAssembly module, advances it in fixed frames of 1/60 s, draws its
// view (3D world, labels, HTML interface) and hands it the pointer and the presses of controls.
// URL options: ?speed=N plays N game frames per 1/60 s (1..20); ?seed=N seeds the game; ?fixed
// stops the frame loop: window.ravelio.step(n) then plays n frames of 1/60 s, and
// window.ravelio.drawnFrame(ms) draws a frame `ms` after the last one, window.ravelio.timedStep()
// times one frame's parts, window.ravelio.giveUp() loses the level in play (tests and benchmarks);
// ?autopilot lets the game's autopilot play (window.ravelio.autopilot(on) switches it); ?editor opens
// the level editor instead of the game.
// The start's steps leave performance marks ("ravelio:boot" ... "ravelio:first-frame") for the
// benchmark's account of the load.
import createRavelio from 'ravelio-module';
import { startEditor } from './editor/editor.js';
import { Effects } from './effects.js';
import { GameClock, playFrames } from './game_clock.js';
import { Hud } from './hud.js';
import { Interface } from './interface.js';
import { compileModule } from './module_code.js';
import { checkLayout, sections, TEXT_SEPARATOR } from './layout.js';
import { bindPointer, PointerQueue } from './pointer.js';
import { Storage } from './storage.js';
import { World } from './world.js';

const States = { Win: 3, Fail: 4 };
const TOP_BAR_PX = 60;  // the page's top bar: world labels keep clear of it

const params = new URLSearchParams(location.search);
const speed = Math.min(Math.max(parseInt(params.get('speed') ?? '1', 10) || 1, 1), 20);
const seed = Math.max(parseInt(params.get('seed') ?? '1', 10) || 1, 0);
const fixed = params.has('fixed');
const autopilot = params.has('autopilot');
const adsAvailable = !params.has('noads');  // ?noads: a page where no ad can be shown

const page = {
  game: document.getElementById('game'),
  canvas: document.getElementById('view'),
  labels: document.getElementById('labels'),
  hud: document.getElementById('hud'),
  message: document.getElementById('message'),
  loading: document.getElementById('loading'),
};

// What tests and the benchmark read.
// drawParts: the time (ms) the last frame's drawing spent in each of its parts.
const api = (window.ravelio = {
  frames: 0, messages: [], firstFrameMs: null, speed,
  drawParts: { world: 0, render: 0, labels: 0, hud: 0, interface: 0 },
});

function show(text) {
  api.messages.push(text);
  page.message.textContent = text;
  page.message.classList.add('shown');
  clearTimeout(show.timer);
  show.timer = setTimeout(() => page.message.classList.remove('shown'), 8000);
}
page.message.addEventListener('click', () => page.message.classList.remove('shown'));

// The module's code, compiling off the main thread since the early start (boot.js) ran, while it
// downloads (or, in the one-file export, while it inflates): the renderer starts meanwhile. A page
// without the early start (the test's fixtures) starts it here.
const early = window.RAVELIO_BOOT ?? { compiled: compileModule(), context: null };
const compiled = early.compiled;

async function boot() {
  performance.mark('ravelio:boot');
  const storage = new Storage(show);
  const module = createRavelio({
    // The module's imports meet the code compiled above.
    instantiateWasm: (imports, receive) => {
      compiled.then((code) => WebAssembly.instantiate(code, imports))
        .then((instance) => receive(instance))
        .catch((e) => fail(e));
      return {};
    },
    onStoreWritten: (path, text) => storage.save(path, text),
    print: (text) => console.info(text),
    printErr: (text) => console.warn(text),
    ...(adsAvailable ? { onShowAd: (id) => ui.showAd(id) } : {}),
  });
  const world = new World(page.canvas, page.labels, { ground: true, context: early.context });
  world.resize(Math.max(page.game.clientWidth, 1), Math.max(page.game.clientHeight, 1));
  world.prepare();
  performance.mark('ravelio:renderer');
  // The interface is made while the module finishes compiling: the page has nothing else to do then.
  const ui = new Interface(page.hud, {
    press: (control) => M.press(control),
    download: () => download('ravelio-run.jsonl', M.recording()),
    adsAvailable,
  });
  ui.onAdFinished = (id, earned) => M.adFinished(id, earned);
  const hud = new Hud(page.hud);
  hud.prepare();
  const effects = new Effects(page.game);
  const M = await module;
  performance.mark('ravelio:module');
  world.warmUp();
  const mismatch = checkLayout(JSON.parse(M.layout()));
  if (mismatch) throw new Error(mismatch);  // shown in place of the game (see below)
  storage.restore(M.FS);
  // Files handed to the page before it starts (window.RAVELIO_FILES, path -> text) replace the
  // shipped ones: a test's fixture level, a level being tried out.
  for (const [path, text] of Object.entries(window.RAVELIO_FILES ?? {})) M.FS.writeFile(path, text);
  M.start(seed);
  if (autopilot) M.autopilot(true);
  storage.keepNew(M.FS);
  performance.mark('ravelio:started');

  let width = 0, height = 0;
  const resize = () => {
    width = Math.max(page.game.clientWidth, 1);
    height = Math.max(page.game.clientHeight, 1);
    world.resize(width, height);
    world.topClear = TOP_BAR_PX;
    ui.screenHeight = height;
    M.resize(width, height);
  };
  window.addEventListener('resize', resize);
  resize();
  const input = new PointerQueue(M);
  bindPointer(page.game, page.canvas, hud, {
    touch: (kind, id, x, y) => input.push(kind, id, x, y),
    touched: () => ui.touched(),
    press: (control, name) => { if (!ui.takes(control, name)) M.press(control); },
  }, () => height);

  let texts = [], textsVersion = -1, names = [], namesVersion = -1, frameSections;
  const draw = (dt) => {
    const v = M.view();  // a fresh view each frame: memory growth moves the buffer
    if (M.textsVersion() !== textsVersion) { textsVersion = M.textsVersion(); texts = M.texts().split(TEXT_SEPARATOR); }
    if (M.namesVersion() !== namesVersion) { namesVersion = M.namesVersion(); names = M.names().split('\n'); }
    const s = (frameSections = sections(v, frameSections));
    const state = M.gameState();
    // World labels give way to the panels over the world: the wheel, a lost level, the settings.
    world.labelsShown = state !== States.Win && state !== States.Fail && !ui.settingsOpen;
    const t0 = performance.now();
    world.draw(v, s, texts, dt);
    const t1 = performance.now();
    hud.draw(v, s, texts, names, height);
    const t2 = performance.now();
    ui.draw(v, s, texts, names, dt, state, M.progress());
    effects.play(v, s, texts);
    const t3 = performance.now();
    const p = api.drawParts;
    p.world = t1 - t0 - world.spent.render - world.spent.labels;
    p.render = world.spent.render;
    p.labels = world.spent.labels;
    p.hud = t2 - t1;
    p.interface = t3 - t2;
  };
  const play = (n) => playFrames(M, ui, input, n);
  // The fixed-step clock (game_clock.js).
  const clock = new GameClock();
  const drawnFrame = (ms) => {
    const n = clock.advance(ms);
    play(n * speed);
    draw(ms / 1000);
    api.frames += n * speed;
  };
  let last = performance.now();
  const loop = (now) => {
    requestAnimationFrame(loop);  // first: a frame that fails does not stop the game
    const ms = now - last;
    last = now;
    drawnFrame(ms);
  };
  play(1);
  performance.mark('ravelio:played');
  draw(1 / 60);
  api.firstFrameMs = performance.now();
  performance.mark('ravelio:first-frame');
  page.loading.remove();
  Object.assign(api, {
    status: () => JSON.parse(M.status()),
    press: (control) => M.press(control),
    autopilot: (on) => M.autopilot(!!on),
    // The run so far, as `ravelio play --replay FILE` reads it.
    recording: () => M.recording(),
    effects: () => ({ sounds: effects.sounds, vibrations: effects.vibrations }),
    module: M,
    world,
  });
  if (fixed) {
    api.frames = 1;
    // Plays n frames of 1/60 s (the pointer's events since the last call spread over them) and draws
    // the last one; returns the time it took (ms).
    api.step = (n = 1) => {
      const start = performance.now();
      play(n);
      draw(n / 60);
      api.frames += n;
      return performance.now() - start;
    };
    // Plays one frame and draws it; returns the game's frame (engine and view, through the
    // bindings) and the page's drawing of it (3D world, labels, interface), in ms.
    api.timedStep = () => {
      const start = performance.now();
      play(1);
      const played = performance.now();
      draw(1 / 60);
      api.frames++;
      return [played - start, performance.now() - played];
    };
    // Plays n frames of 1/60 s one by one, each with its view built, and draws none of them (the
    // benchmark's measure of a frame without the page's drawing).
    api.playOnly = (n = 1) => {
      for (let i = 0; i < n; ++i) play(1);
      api.frames += n;
    };
    // A drawn frame that comes `ms` after the last one, as the display's clock would give it.
    api.drawnFrame = (ms) => drawnFrame(ms);
    // Loses the level in play, as the command line's give-up does.
    api.giveUp = () => M.giveUp();
    // Draws the current view once, playing nothing; returns the time the page's drawing took (ms).
    api.draw = () => {
      const start = performance.now();
      draw(1 / 60);
      return performance.now() - start;
    };
    return;
  }
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(loop); });
}

function download(name, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-ndjson' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function fail(e) {
  console.error('ravelio: the game could not start:', e);
  page.loading.textContent = 'The game could not start: ' + (e?.message ?? e);
}

if (params.has('editor')) {
  // The editor's module meets the same code compiled above.
  const loadModule = () => createRavelio({
    instantiateWasm: (imports, receive) => {
      compiled.then((code) => WebAssembly.instantiate(code, imports))
        .then((instance) => receive(instance))
        .catch((e) => failEditor(e));
      return {};
    },
    print: (text) => console.info(text),
    printErr: (text) => console.warn(text),
  });
  const failEditor = (e) => {
    console.error('ravelio: the editor could not start:', e);
    page.loading.textContent = 'The editor could not start: ' + (e?.message ?? e);
    document.body.classList.remove('editing');
  };
  startEditor(page, loadModule, { speed, seed }).catch(failEditor);
} else {
  // The start runs as a task of its own, off this file's top-level code: an Error made while that
  // code is on the stack (the module's file system makes one as it starts) has an attached debugger
  // parse the whole bundle again for its source positions, about 25 ms at every load of the
  // benchmark and the tests.
  Promise.resolve().then(boot).catch(fail);
}
