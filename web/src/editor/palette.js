// The palette: every level object of the game, grouped as the game's palette groups them. Dragging
// one onto the track places it there (snapped to the grid); a tap places it in the middle of the view.
import { snap } from './level_document.js';
import { look } from './look.js';
import { setPosition } from './track_view.js';

const SLOP_PX = 8;

export function buildPalette(root, items, view, place) {
  const groups = new Map();
  for (const item of items) {
    if (!groups.has(item.group)) groups.set(item.group, []);
    groups.get(item.group).push(item);
  }
  for (const [group, members] of groups) {
    const section = el(root, 'section', 'group');
    el(section, 'h3', '', group);
    const list = el(section, 'div', 'items');
    for (const item of members) {
      const button = el(list, 'button', 'item');
      button.type = 'button';
      button.dataset.template = item.template;
      button.title = `${item.label} (${item.template})`;
      const swatch = el(button, 'i', 'swatch');
      swatch.style.background = look(item.record, item).fill;
      el(button, 'span', '', item.label);
      bindDrag(button, item, view, place);
    }
  }
}

/** A fresh record of `item` at (x, z). */
export function placed(item, x, z) {
  const record = structuredClone(item.record);
  setPosition(record, snap(x), snap(z));
  return record;
}

function bindDrag(button, item, view, place) {
  let drag = null;
  button.addEventListener('pointerdown', (e) => {
    if (e.button > 0) return;
    drag = { id: e.pointerId, x: e.clientX, y: e.clientY, slid: false };
    button.setPointerCapture?.(e.pointerId);
  });
  button.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    if (!drag.slid && Math.hypot(e.clientX - drag.x, e.clientY - drag.y) < SLOP_PX) return;
    drag.slid = true;
    const at = view.worldAt(e.clientX, e.clientY);
    view.ghost = at ? { item, x: snap(at[0]), z: snap(at[1]) } : null;
    view.draw();
  });
  const end = (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    const { slid } = drag;
    drag = null;
    view.ghost = null;
    view.draw();
    if (e.type !== 'pointerup') return;
    if (!slid) {
      const [x, z] = view.middle();
      place(placed(item, x, z));
      return;
    }
    const at = view.worldAt(e.clientX, e.clientY);
    if (at) place(placed(item, at[0], at[1]));
  };
  button.addEventListener('pointerup', end);
  button.addEventListener('pointercancel', end);
  // The keyboard's press of the button (no pointer): placed in the middle of the view.
  button.addEventListener('click', (e) => { if (e.detail === 0) place(placed(item, ...view.middle())); });
}

export function el(parent, tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  parent.appendChild(e);
  return e;
}
