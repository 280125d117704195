// A page that draws a hand-made view with the page's own World and Hud: one shape of each kind the
// test looks for, a beam, a burst, a label, a text and a button. window.fixture reads pixels back
// and keeps the presses and touches that the pointer hands to the game.
import { PerspectiveCamera } from 'three/src/cameras/PerspectiveCamera.js';
import { Vector3 } from 'three/src/math/Vector3.js';
import { Hud } from '../src/hud.js';
import { CAMERA, HEADER, sections, UI } from '../src/layout.js';
import { bindPointer } from '../src/pointer.js';
import { World } from '../src/world.js';

const W = 390, H = 844;
const eye = new PerspectiveCamera();  // a camera: it looks down its -z
eye.position.set(0, 4, 10);
eye.lookAt(0, 0, 0);

const v = [];
const push = (...xs) => v.push(...xs);
const translate = (x, y, z, s = 1) => [s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, x, y, z, 1];
// header: 4 buckets, 1 line, 1 burst, 1 label, 2 ui elements, 1 control, a camera, no effects, volume, haptics
push(1, 4, 1, 1, 1, 2, 1, 1, 0, 1, 1);
push(...eye.position.toArray(), ...eye.quaternion.toArray(), 50, 0.3, 1000, 0, 5);
push(0, 0, 1, ...translate(-2, 0, 0, 1.5), 1, 0, 0, 1, 0, 0);        // a red box
push(1, 0, 1, ...translate(2, 0, 0, 1.5), 0, 0, 1, 1, 0, 0);         // a blue sphere
push(0, 2, 1, ...translate(0, -2, 0, 2), 0.6, 0.6, 0.6, 1, 0, 0.3);   // a grey conveyor, textured: stripes
const turned = translate(-2, 2.5, 0, 1.5);
turned[0] = turned[10] = -1.5;                                        // turned half round: its back faces the camera
push(5, 0, 1, ...turned, 0, 0.8, 0, 1, 0, 0);                         // a green quad
push(2, 0.2, 0.2, 1, 1, 0, 1, 1, 1, 0, 1, 0, -1, 2, 0, -1, -8);        // a yellow beam from (0, -1, 2) to (0, -1, -8)
push(0, 2.5, 0, 0.2, 0.5, 0, 1, 0, 1, 1, 42);                         // a green burst
push(0, 2, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);        // label: text 0, no width, on no surface
const ui = new Array(UI).fill(0);
Object.assign(ui, { 0: 2, 1: 95, 2: 40, 3: 200, 4: 80, 5: 1, 6: 0.5, 7: 0, 8: 1, 9: 1, 11: -1, 12: -1, 14: 0, 17: -1, 27: 0, 29: 1 });
push(...ui);
// a wheel turned a quarter counter-clockwise, 200 x 80 unturned, centred at (195, 500)
const wheel = new Array(UI).fill(0);
Object.assign(wheel, { 0: 2, 1: 95, 2: 460, 3: 200, 4: 80, 5: 0.2, 6: 0.8, 7: 0.2, 8: 1, 9: 1, 11: -1, 12: -1, 14: -1, 17: -1, 27: 0, 28: 90, 29: 2 });
push(...wheel);
push(1, 0, 1, 0);                                                      // a button named "StartButton"
if (v.length < HEADER + CAMERA) throw new Error('short view');

const view = new Float32Array(v);
document.getElementById('loading').remove();
const game = document.getElementById('game');
game.style.width = W + 'px';
const world = new World(document.getElementById('view'), document.getElementById('labels'));
world.resize(W, H);
const presses = [], touches = [];
const hud = new Hud(document.getElementById('hud'));
// The game's side of the pointer: what reaches it is kept for the test.
bindPointer(game, document.getElementById('view'), hud,
            { press: (c) => presses.push(c), touch: (kind, id, x, y) => touches.push([kind, x, y]), touched: () => {} },
            () => H);
const s = sections(view);
const draw = () => { world.draw(view, s, ['x2'], 1 / 60); hud.draw(view, s, ['x2'], ['StartButton'], H); };
draw();

// The same view with a pop-up text drawn under the others (first in the list, a new id).
const popup = new Array(UI).fill(0);
Object.assign(popup, { 0: 1, 1: 20, 2: 600, 3: 80, 4: 30, 5: 1, 6: 1, 7: 1, 8: 1, 9: 1, 11: -1, 12: 1, 13: 20, 14: -1, 17: -1, 27: 0, 29: 3 });
const withPopup = new Float32Array([...view.subarray(0, s.ui), ...popup, ...view.subarray(s.ui)]);
withPopup[5] += 1;
const popupSections = sections(withPopup);

window.fixture = {
  presses, touches,
  /**
   * Draws the view with the pop-up, then without it again; tells whether the button's element
   * stayed the same, with the same styles but its place in the drawing order, and what showed.
   */
  popUp() {
    const button = document.querySelector('[data-control="0"]');
    const styles = (el) => el.style.cssText.replace(/z-index: \d+;\s*/, '');
    const before = styles(button);
    hud.draw(withPopup, popupSections, ['x2', '+15$'], ['StartButton'], H);
    const shown = [...document.querySelectorAll('.ui')].filter((e) => e.style.display !== 'none').map((e) => e.textContent || e.dataset.name);
    const during = document.querySelector('[data-control="0"]');
    const kept = during === button && styles(during) === before;
    hud.draw(view, s, ['x2'], ['StartButton'], H);
    const after = document.querySelector('[data-control="0"]');
    const popupGone = ![...document.querySelectorAll('.ui')].some((e) => e.style.display !== 'none' && e.textContent === '+15$');
    return { kept: kept && after === button && styles(after) === before, shown, popupGone };
  },
  end: s.end, length: view.length,
  /** Loses the WebGL context and gets it back, as a phone may; resolves once it is back. */
  loseContext() {
    const lose = world.gl.getExtension('WEBGL_lose_context');
    return new Promise((resolve) => {
      world.gl.canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 50), { once: true });
      world.gl.canvas.addEventListener('webglcontextrestored', () => resolve(true), { once: true });
      lose.loseContext();
    });
  },
  /** The pixel (r, g, b) where the world point lands, read right after drawing. */
  pixelAt(x, y, z) {
    draw();
    const p = new Vector3(x, y, z).project(world.camera);
    const gl = world.gl;
    const px = Math.round(((p.x + 1) / 2) * gl.drawingBufferWidth), py = Math.round(((p.y + 1) / 2) * gl.drawingBufferHeight);
    const out = new Uint8Array(4);
    gl.readPixels(px, py, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return [out[0], out[1], out[2]];
  },
};
