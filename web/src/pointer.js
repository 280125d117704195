// The pointer on the page. A finger (or the mouse) that lands on a control presses it; one that
// lands on the game's view is a touch of the game (a mouse drag steers like a finger; a mouse that
// moves with no button held and the wheel are left out: the game takes one finger). A control acts
// when a press is released over it without having slid further than a tap may, as phone interfaces
// do: a drag that starts on a button presses nothing. What lies under the finger is found from the
// event's own point, not from its target: the browser moves the target of a touch that lands near a
// control onto the control.
import { Pointer } from './layout.js';

const SLOP_PX = 10;

/**
 * Binds the pointer events of `area` (the element holding the view and the interface). `to.touch`
 * takes the game's touches (kind, id, x, y in the engine's screen pixels, y up), `to.touched` hears
 * of each new one, `to.press` takes a control's press (control, name).
 */
export function bindPointer(area, canvas, hud, to, height) {
  const touches = new Set();  // pointers that are touches of the game
  const presses = new Map();  // pointer id -> the control pressed and where the press began
  const at = (e) => {
    const r = canvas.getBoundingClientRect();
    return [e.clientX - r.left, height() - (e.clientY - r.top)];  // screen y grows upwards in the engine
  };
  const under = (e) => document.elementFromPoint(e.clientX, e.clientY);
  area.addEventListener('pointerdown', (e) => {
    const hit = under(e);
    const control = hud.controlAt(hit);
    if (control) {
      presses.set(e.pointerId, { ...control, x: e.clientX, y: e.clientY, slid: false });
    } else if (hit === canvas) {
      touches.add(e.pointerId);
      to.touched();
      to.touch(Pointer.Down, e.pointerId, ...at(e));
    } else {
      return;  // the message and the rest of the page take their own presses
    }
    e.preventDefault();
    area.setPointerCapture?.(e.pointerId);
  });
  area.addEventListener('pointermove', (e) => {
    const press = presses.get(e.pointerId);
    if (press) {
      if (Math.hypot(e.clientX - press.x, e.clientY - press.y) > SLOP_PX) press.slid = true;
      return;
    }
    if (touches.has(e.pointerId)) to.touch(Pointer.Move, e.pointerId, ...at(e));
  });
  const end = (e) => {
    const press = presses.get(e.pointerId);
    if (press) {
      presses.delete(e.pointerId);
      const over = e.type === 'pointerup' && !press.slid ? hud.controlAt(under(e)) : null;
      // The same element showing the same control: the interface may have changed under the finger.
      if (over && over.el === press.el && over.control === press.control && over.name === press.name)
        to.press(press.control, press.name);
      return;
    }
    if (!touches.delete(e.pointerId)) return;
    to.touch(Pointer.Up, e.pointerId, ...at(e));
  };
  area.addEventListener('pointerup', end);
  area.addEventListener('pointercancel', end);
  area.addEventListener('contextmenu', (e) => e.preventDefault());
}

// The pointer's events wait for the game's next frames and are spread over them: the k-th of E
// events goes to the frame where its share of the time falls, and a finger held through frames
// with no event of its own moves there by the even share of its way to its next position, so that a
// drawn frame that plays two game frames moves the finger half way in each.
export class PointerQueue {
  constructor(M) {
    this.M = M;
    this.events = [];  // [kind, id, x, y]
    this.held = new Map();  // id -> [x, y] as the game last got it
  }

  push(kind, id, x, y) { this.events.push([kind, id, x, y]); }

  // The frame of event j of E when n frames play.
  static frameOf(j, count, n) { return Math.ceil(((j + 1) * n) / count) - 1; }

  feed(i, n) {
    const events = this.events, count = events.length;
    const moved = new Set(), touched = new Set();
    for (let j = 0; j < count; ++j) {
      const event = events[j];
      if (event.sent || PointerQueue.frameOf(j, count, n) !== i) continue;
      const [kind, id, x, y] = event;
      // A finger's first frame gives no movement, nor does the frame it lifts in: a move in the first
      // and a lift after a move wait for the next frame rather than lose the movement.
      if (touched.has(id) || (kind === Pointer.Up && moved.has(id))) continue;
      this.M.pointer(kind, id, x, y);
      event.sent = true;
      moved.add(id);
      if (kind === Pointer.Up) this.held.delete(id);
      else if (kind === Pointer.Down || this.held.has(id)) this.held.set(id, [x, y]);
      if (kind === Pointer.Down) touched.add(id);
    }
    for (const [id, at] of this.held) {
      if (moved.has(id)) continue;
      // The finger's next event in a later frame of this batch: move the even share of the way.
      for (let j = 0; j < count; ++j) {
        const [kind, other, x, y] = events[j];
        const k = PointerQueue.frameOf(j, count, n);
        if (other !== id || events[j].sent || k <= i) continue;
        if (kind !== Pointer.Move && kind !== Pointer.Up) break;
        const share = 1 / (k - i + 1);
        const to = [at[0] + (x - at[0]) * share, at[1] + (y - at[1]) * share];
        this.M.pointer(Pointer.Move, id, to[0], to[1]);
        this.held.set(id, to);
        break;
      }
    }
  }

  // After n frames: the events that reached the game leave the queue; those held back wait.
  done(n) { if (n > 0) this.events = this.events.filter((e) => !e.sent); }
}

