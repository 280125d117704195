// The page: starts the game's WebAssembly module, runs it at the browser's frame rate, draws its
// view (3D world, labels, HTML interface) and hands it the pointer and the presses of controls.
// URL options: ?speed=N plays N frames per drawn frame (1..20); ?seed=N seeds the game; ?fixed
// stops the frame loop: window.ravelio.step(n) then plays n frames of 1/60 s (tests and benchmarks;
// window.ravelio.timedStep() times one frame's parts);
// ?autopilot lets the game's autopilot play (window.ravelio.autopilot(on) switches it).
import createRavelio from 'ravelio-module';
import { Effects } from './effects.js';
import { Hud } from './hud.js';
import { sections, TEXT_SEPARATOR } from './layout.js';
import { bindPointer } from './pointer.js';
import { Storage } from './storage.js';
import { World } from './world.js';

const params = new URLSearchParams(location.search);
const speed = Math.min(Math.max(parseInt(params.get('speed') ?? '1', 10) || 1, 1), 20);
const seed = Math.max(parseInt(params.get('seed') ?? '1', 10) || 1, 0);
const fixed = params.has('fixed');
const autopilot = params.has('autopilot');

const page = {
  game: document.getElementById('game'),
  canvas: document.getElementById('view'),
  labels: document.getElementById('labels'),
  hud: document.getElementById('hud'),
  message: document.getElementById('message'),
  loading: document.getElementById('loading'),
};

// What tests and the benchmark read.
const api = (window.ravelio = { frames: 0, messages: [], firstFrameMs: null, speed });

function show(text) {
  api.messages.push(text);
  page.message.textContent = text;
  page.message.classList.add('shown');
  clearTimeout(show.timer);
  show.timer = setTimeout(() => page.message.classList.remove('shown'), 8000);
}
page.message.addEventListener('click', () => page.message.classList.remove('shown'));

async function wasmBinary() {
  const packed = window.RAVELIO_WASM_GZ;  // the one-file build inlines the module, gzipped
  if (!packed) return undefined;
  const bytes = Uint8Array.from(atob(packed), (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function boot() {
  const storage = new Storage(show);
  // The module downloads (or inflates) and compiles off the main thread while the renderer starts.
  const module = wasmBinary().then((binary) => createRavelio({
    wasmBinary: binary,
    locateFile: (path) => new URL(path, location.href).href,
    onStoreWritten: (path, text) => storage.save(path, text),
    print: (text) => console.info(text),
    printErr: (text) => console.warn(text),
  }));
  const world = new World(page.canvas, page.labels, { ground: true });
  const M = await module;
  storage.restore(M.FS);
  M.start(seed);
  if (autopilot) M.autopilot(true);
  storage.keepNew(M.FS);

  const hud = new Hud(page.hud);
  const effects = new Effects(page.game);
  let width = 0, height = 0;
  const resize = () => {
    width = Math.max(page.game.clientWidth, 1);
    height = Math.max(page.game.clientHeight, 1);
    world.resize(width, height);
    M.resize(width, height);
  };
  window.addEventListener('resize', resize);
  resize();
  bindPointer(page.game, page.canvas, hud, M, () => height);

  let texts = [], textsVersion = -1, names = [], namesVersion = -1;
  let last = performance.now();
  const draw = (dt) => {
    const v = M.view();  // a fresh view each frame: memory growth moves the buffer
    if (M.textsVersion() !== textsVersion) { textsVersion = M.textsVersion(); texts = M.texts().split(TEXT_SEPARATOR); }
    if (M.namesVersion() !== namesVersion) { namesVersion = M.namesVersion(); names = M.names().split('\n'); }
    const s = sections(v);
    world.draw(v, s, texts, dt);
    hud.draw(v, s, texts, names, height);
    effects.play(v, s, texts);
  };
  const loop = (now) => {
    requestAnimationFrame(loop);  // first: a frame that fails does not stop the game
    const dt = (now - last) / 1000;
    last = now;
    M.frame(dt, speed);
    draw(dt);
    api.frames++;
  };
  M.frame(1 / 60, 1);
  draw(1 / 60);
  api.firstFrameMs = performance.now();
  page.loading.remove();
  Object.assign(api, {
    status: () => JSON.parse(M.status()),
    press: (control) => M.press(control),
    autopilot: (on) => M.autopilot(!!on),
    effects: () => ({ sounds: effects.sounds, vibrations: effects.vibrations }),
    module: M,
  });
  if (fixed) {
    api.frames = 1;
    // Plays n frames of dt seconds each and draws the last one; returns the time it took (ms).
    api.step = (n = 1, dt = 1 / 60) => {
      const start = performance.now();
      for (let i = 0; i < n; ++i) M.frame(dt, 1);
      draw(dt);
      api.frames += n;
      return performance.now() - start;
    };
    // Plays one frame and draws it; returns the game's frame (engine and view, through the
    // bindings) and the page's drawing of it (3D world, labels, interface), in ms.
    api.timedStep = (dt = 1 / 60) => {
      const start = performance.now();
      M.frame(dt, 1);
      const played = performance.now();
      draw(dt);
      api.frames++;
      return [played - start, performance.now() - played];
    };
    return;
  }
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(loop); });
}

boot().catch((e) => {
  console.error('ravelio: the game could not start:', e);
  page.loading.textContent = 'The game could not start: ' + (e?.message ?? e);
});
