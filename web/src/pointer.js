// The pointer on the page. A finger (or the mouse) that lands on a control presses it; one that
// lands on the game's view is a touch of the game (a mouse drag steers like a finger, a mouse that
// moves with no button held moves the pointer only). A control acts when a press is released over
// it without having slid further than a tap may, as phone interfaces do: a drag that starts on a
// button presses nothing. What lies under the finger is found from the event's own point, not from
// its target: the browser moves the target of a touch that lands near a control onto the control.
const SLOP_PX = 10;

/** Binds the pointer events of `area` (the element holding the view and the interface). */
export function bindPointer(area, canvas, hud, M, height) {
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
      M.pointer(1, e.pointerId, ...at(e));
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
    M.pointer(touches.has(e.pointerId) ? 2 : 0, e.pointerId, ...at(e));
  });
  const end = (e) => {
    const press = presses.get(e.pointerId);
    if (press) {
      presses.delete(e.pointerId);
      const over = e.type === 'pointerup' && !press.slid ? hud.controlAt(under(e)) : null;
      // The same element showing the same control: the interface may have changed under the finger.
      if (over && over.el === press.el && over.control === press.control && over.name === press.name) M.press(press.control);
      return;
    }
    if (!touches.delete(e.pointerId)) return;
    M.pointer(3, e.pointerId, ...at(e));
  };
  area.addEventListener('pointerup', end);
  area.addEventListener('pointercancel', end);
  canvas.addEventListener('wheel', (e) => { e.preventDefault(); M.pointer(4, 0, 0, -e.deltaY / 100); }, { passive: false });
  area.addEventListener('contextmenu', (e) => e.preventDefault());
}
