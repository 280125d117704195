// The play-test: the level being edited, played at once in the game's own view (3D world, labels,
// interface) over the editor, by hand or with the autopilot, from the start or from a point on the
// track. The game's frames run in fixed steps of 1/60 s as in the game's page; the module plays the
// level in an engine of its own, so the player's saved progress is not touched. The editor waits
// underneath, as it was left.
import { Effects } from '../effects.js';
import { GameClock, playFrames } from '../game_clock.js';
import { Hud } from '../hud.js';
import { Interface } from '../interface.js';
import { sections, TEXT_SEPARATOR } from '../layout.js';
import { bindPointer, PointerQueue } from '../pointer.js';
import { World } from '../world.js';

const States = { Win: 3, Fail: 4 };
const TOP_BAR_PX = 60;

export class PlayTest {
  constructor(M, page, { speed, onEnd }) {
    this.M = M;
    this.page = page;  // the game's elements: game, canvas, labels, hud
    this.speed = speed;
    this.onEnd = onEnd;  // ({ won, finishRow }) when the level ends, won or lost
    this.running = false;
    this.frame = 0;
  }

  // The view is made at the first play-test: an editor that never plays builds no WebGL renderer.
  setUp() {
    if (this.world) return;
    const { M, page } = this;
    this.world = new World(page.canvas, page.labels, { ground: true });
    this.ui = new Interface(page.hud, { press: (control) => M.press(control), download: () => {}, adsAvailable: false });
    this.hud = new Hud(page.hud);
    this.effects = new Effects(page.game);
    this.input = new PointerQueue(M);
    bindPointer(page.game, page.canvas, this.hud, {
      touch: (kind, id, x, y) => { if (this.running) this.input.push(kind, id, x, y); },
      touched: () => this.ui.touched(),
      press: (control, name) => { if (this.running && !this.ui.takes(control, name)) M.press(control); },
    }, () => this.height);
    window.addEventListener('resize', () => { if (this.running) this.resize(); });
  }

  resize() {
    this.width = Math.max(this.page.game.clientWidth, 1);
    this.height = Math.max(this.page.game.clientHeight, 1);
    this.world.resize(this.width, this.height);
    this.world.topClear = TOP_BAR_PX;
    this.ui.screenHeight = this.height;
    this.M.resize(this.width, this.height);
  }

  /** Plays `text` from world z `fromZ` (0: the level's start); the autopilot steers when `autopilot`.
   *  Returns the module's answer ({ ok, faults }). */
  start(text, fromZ, autopilot) {
    this.setUp();
    const result = JSON.parse(this.M.editorPlay(text, fromZ, !!autopilot));
    if (result.ok === false) return result;
    this.running = true;
    this.ended = false;
    this.texts = [];
    this.textsVersion = -1;
    this.names = [];
    this.namesVersion = -1;
    this.resize();
    this.play(1);
    this.draw(1 / 60);
    const clock = new GameClock();
    let last = performance.now();
    const loop = (now) => {
      if (!this.running) return;
      this.frame = requestAnimationFrame(loop);
      const ms = Math.min(Math.max(now - last, 0), 250);
      last = now;
      this.play(clock.advance(ms) * this.speed);
      this.draw(ms / 1000);
    };
    this.frame = requestAnimationFrame(loop);
    return result;
  }

  stop() {
    if (!this.running) return;
    this.running = false;
    cancelAnimationFrame(this.frame);
    this.M.editorStop();
  }

  play(n) {
    const { M, ui, input } = this;
    playFrames(M, ui, input, n);
    if (this.ended || n === 0) return;
    const test = JSON.parse(M.status()).playTest;
    if (test?.finished) {
      this.ended = true;
      this.onEnd(test);
    }
  }

  draw(dt) {
    const { M } = this;
    const v = M.view();
    if (M.textsVersion() !== this.textsVersion) { this.textsVersion = M.textsVersion(); this.texts = M.texts().split(TEXT_SEPARATOR); }
    if (M.namesVersion() !== this.namesVersion) { this.namesVersion = M.namesVersion(); this.names = M.names().split('\n'); }
    const s = sections(v);
    const state = M.gameState();
    this.world.labelsShown = state !== States.Win && state !== States.Fail && !this.ui.settingsOpen;
    this.world.draw(v, s, this.texts, dt);
    this.hud.draw(v, s, this.texts, this.names, this.height);
    this.ui.draw(v, s, this.texts, this.names, dt, state, M.progress());
    this.effects.play(v, s, this.texts);
  }
}
