// The HTML layer of the user interface: every graphic of the overlay canvases as an element, in
// drawing order, placed on its rectangle. Elements of a button or toggle take presses and hand them
// to the engine's control (see pointer.js); the rest let the pointer through to the game.
// A graphic keeps its element by its id in the view, so that one appearing or going (a money
// pop-up) leaves the others' elements as they are.
import { CONTROL, UI, UI_ID } from './layout.js';
import { rgba } from './world.js';

const UiKind = { Text: 1, Image: 2, ProceduralImage: 3 };
const FillType = { Simple: 0, Sliced: 1, Filled: 2 };
const GRADIENT = ['to right', 'to top', 'to top right', 'radial'];

// No art is shipped: an image whose sprite the game tints white (the usual case) is painted in a
// colour that tells what it is, so that white labels stay readable on it. Keys are sprite names.
const WHEEL_COLOURS = ['#ff595e', '#ffca3a', '#8ac926', '#1982c4', '#6a4c93', '#ff924c', '#52a675', '#4267ac'];
const WHEEL = `conic-gradient(from 0deg, ${WHEEL_COLOURS.map((c, i) => `${c} ${i * 12.5}% ${(i + 1) * 12.5}%`).join(', ')})`;
const SPRITES = {
  button: { background: 'linear-gradient(#ffb347, #f07f13)', radius: '18px' },
  upgrade_button: { background: 'linear-gradient(#4fb3ff, #1f74d1)', radius: '18px' },
  claim_button: { background: 'linear-gradient(#5fd35a, #2e9e2a)', radius: '22px' },
  ad_offer: { background: 'linear-gradient(#b06ae0, #7d3cb5)', radius: '14px' },
  toggle: { background: 'linear-gradient(#58a6ff, #2f6fd0)', radius: '22%' },
  bar_back: { background: 'rgba(20, 30, 40, .55)', radius: '999px' },
  bar_fill: { background: 'linear-gradient(#ffe45c, #f5b400)', radius: '999px' },
  coin: { background: 'radial-gradient(circle at 35% 35%, #fff3a0, #f5b400 60%, #c98a00)', radius: '999px' },
  dollar: { background: 'radial-gradient(circle at 35% 35%, #c8ffb0, #49b900 60%, #2f7d00)', radius: '50%' },
  wheel: { background: WHEEL, radius: '50%' },
  wheel_pointer: { background: '#e8283c', clip: 'polygon(50% 100%, 0 0, 100% 0)' },
  gray_filter: { background: 'rgba(40, 40, 40, .55)', radius: '18px' },
  lock: { background: '#6d6d6d', radius: '30%' },
  chain: { background: '#9a9a9a', radius: '30%' },
};
// Any other sprite (icons): a light translucent tile, so that what lies on it stays readable.
const MONEY_TEXT = /^\+\d+\$$/;
const ICON = { background: 'rgba(255, 255, 255, .28)', radius: '16px' };
const isWhite = (v, at) => v[at] > 0.98 && v[at + 1] > 0.98 && v[at + 2] > 0.98;
// An opacity in steps of 1/32: a fading pop-up is written every few frames, not every frame, and
// the steps do not show.
const fade = (alpha) => String(Math.round(Math.min(Math.max(alpha, 0), 1) * 32) / 32);

export class Hud {
  constructor(root) {
    this.root = root;
    this.items = [];           // every element made, shown or not
    this.byId = new Map();     // the view's element id -> the item showing it
    this.spare = [];           // items of graphics gone, hidden, for the next new ones
    this.frame = 0;
    this.widths = new Map();  // text widths by size and text
  }

  /** The control shown by `element` (or by the element it lies in), or null. */
  controlAt(element) {
    const el = element?.closest?.('[data-control]');
    if (!el || !this.root.contains(el)) return null;
    return { el, control: Number(el.dataset.control), name: el.dataset.controlName };
  }

  draw(v, s, texts, names, screenHeight) {
    const frame = ++this.frame;
    for (let k = 0; k < s.uiCount; ++k) {
      const at = s.ui + UI * k;
      this.drawOne(this.itemFor(v[at + UI_ID], frame), k, v, at, s, texts, names, screenHeight);
    }
    // The elements of graphics that are gone hide and wait for new ones.
    for (const item of this.items) {
      if (item.frame === frame || item.shown === false) continue;
      if (this.byId.get(item.id) === item) this.byId.delete(item.id);
      this.retire(item);
    }
  }

  // Hides the item of a graphic gone and keeps it for a new one. It no longer names a control: a
  // control's index belongs to another control in a later frame.
  retire(item) {
    this.show(item, false);
    if (dropControl(item.el)) item.prev[14] = NaN;  // written again in full when it shows a graphic again
    this.spare.push(item);
  }

  // The item of the graphic with `id`: its own since it appeared, else a spare one (which rewrites
  // whatever differs), else a new one. Ids are unique within a frame; a repeated one gets an item
  // of its own for the frame.
  itemFor(id, frame) {
    let item = this.byId.get(id);
    if (item === undefined || item.frame === frame) {
      item = this.spare.pop() ?? this.item();
      if (!this.byId.has(id)) this.byId.set(id, item);
      item.id = id;
    }
    item.frame = frame;
    return item;
  }

  show(item, shown) {
    if (item.shown === shown) return;
    item.shown = shown;
    item.el.style.display = shown ? '' : 'none';
  }

  // An element is rewritten only when its floats, its text or its control's state changed since the
  // last frame; and then only the styles that differ are written. Nothing here reads layout.
  drawOne(item, k, v, at, s, texts, names, screenHeight) {
    const el = item.el;
    const kind = v[at], control = v[at + 14];
    const c = control >= 0 ? s.controls + CONTROL * control : -1;
    const text = kind === UiKind.Text ? texts[v[at + 12]] ?? '' : '';
    this.show(item, true);
    // Its place in the drawing order: others appearing or going before it move it up or down.
    if (item.order !== k) { item.order = k; el.style.zIndex = String(k); }
    const prev = item.prev;
    // Which of the element's floats changed: only their styles are built and written again (a
    // popup that rises and fades changes its y and colour, nothing else).
    let moved = false, coloured = false, other = item.text !== text || item.height !== screenHeight;
    for (let i = 0; i < UI; ++i) {
      if (prev[i] === v[at + i]) continue;
      if (i >= 1 && i <= 2) moved = true;
      else if (i >= 5 && i <= 8) coloured = true;
      else other = true;
      prev[i] = v[at + i];
    }
    for (let i = 0; i < CONTROL; ++i) {
      const x = c >= 0 ? v[c + i] : -1;
      if (prev[UI + i] !== x) { prev[UI + i] = x; other = true; }
    }
    if (!moved && !coloured && !other) return;
    item.text = text;
    item.height = screenHeight;
    const set = item.set;
    const x = v[at + 1], y = v[at + 2], w = v[at + 3], h = v[at + 4];
    // Placed by its translation (one style, and no layout) from the layer's corner, in whole pixels.
    set('translate', `${Math.round(x)}px ${Math.round(screenHeight - y - h)}px`);
    if (!other) {
      if (coloured && kind === UiKind.Text) this.colourText(set, v, at, MONEY_TEXT.test(text));
      else if (coloured) this.colourImage(set, v, at, el.dataset.sprite ?? '', c >= 0 && v[c] === 2);
      return;
    }
    set('width', w + 'px');
    set('height', h + 'px');
    // The engine turns counter-clockwise with y up; CSS turns clockwise with y down.
    set('transform', v[at + 28] ? `rotate(${(-v[at + 28]).toFixed(2)}deg)` : '');
    const name = names[v[at + 27]] ?? '';
    if (el.dataset.name !== name) el.dataset.name = name;
    let cls = 'ui';
    if (kind === UiKind.Text) {
      cls += ' text';
      // The page's settings sheet has the Reset button; the game's own stays out of sight.
      if (name === 'Label' && text === 'Reset') cls += ' moved';
      if (el.textContent !== text) el.textContent = text;
      // A money pick-up's "+15$" is drawn gold with a dark outline (its own dark green does not
      // read on the road), fading out whole as the game fades its colour.
      const money = MONEY_TEXT.test(text);
      if (money) cls += ' money';
      this.colourText(set, v, at, money);
      set('background', 'none');
      // A label wider than its rectangle (a long word on a small button) is shrunk to fit it,
      // measured on a canvas rather than read back from the page's layout.
      const size = Math.max(v[at + 13], 1);
      const wide = this.textWidth(text, size);
      set('fontSize', (wide > w + 1 ? size * w / wide : size).toFixed(1) + 'px');
    } else {
      this.paintImage(el, set, v, at, name, names[v[at + 11]] ?? '', c >= 0 && v[c] === 2);
    }
    if (c >= 0) {
      cls += ' press';
      if (v[c] === 2 && v[c + 1] === 0) cls += ' off';
      if (v[c + 2] === 0) cls += ' disabled';
      el.dataset.control = String(control);
      el.dataset.controlName = names[v[c + 3]] ?? '';
      el.setAttribute('role', v[c] === 2 ? 'switch' : 'button');
      if (v[c] === 2) el.setAttribute('aria-checked', v[c + 1] === 1 ? 'true' : 'false');
      else el.removeAttribute('aria-checked');
    } else {
      dropControl(el);  // a reused element keeps nothing of the control it showed before
    }
    if (el.className !== cls) el.className = cls;
  }

  // An image's colours: its corners, border, background and opacity; returns its sprite's look.
  colourImage(set, v, at, sprite, isToggle) {
    const look = v[at] === UiKind.Image && sprite && isWhite(v, at + 5) ? SPRITES[sprite] ?? ICON : undefined;
    const radius = v[at + 15], border = v[at + 16], gradient = v[at + 17];
    const corner = v[at] === UiKind.ProceduralImage ? radius + 'px' : (isToggle ? '22%' : '6px');
    set('borderRadius', look ? look.radius ?? '0' : corner);
    // The colour's text is made only where it is used: a painted sprite fading out (a pop-up's
    // icon) changes its opacity alone, every frame.
    set('border', border > 0 ? `${border}px solid ${rgba(v, at + 5)}` : 'none');
    if (gradient >= 0) {
      const from = rgba(v, at + 18), to = rgba(v, at + 22);
      set('background', gradient === 3 ? `radial-gradient(${from}, ${to})` : `linear-gradient(${GRADIENT[gradient]}, ${from}, ${to})`);
    } else {
      set('background', border > 0 ? 'none' : look ? look.background : rgba(v, at + 5));
    }
    set('opacity', look ? fade(v[at + 8]) : '');
    return look;
  }

  colourText(set, v, at, money) {
    set('color', money ? '#ffd23c' : rgba(v, at + 5));
    set('opacity', money ? fade(v[at + 8]) : '');
  }

  /**
   * Makes the text measurer and measures once, so that the first frame does not pay for the canvas,
   * the style read and the font's first use (about 10 ms); the page calls it while it waits.
   */
  prepare() {
    this.textWidth('0', 16);
  }

  // The width of `text` (its longest line) in the interface's bold font at `size` px.
  textWidth(text, size) {
    const key = size + '|' + text;
    const known = this.widths.get(key);
    if (known !== undefined) return known;
    if (!this.measure) {
      this.measure = document.createElement('canvas').getContext('2d');
      this.family = getComputedStyle(this.root).fontFamily || 'sans-serif';
    }
    this.measure.font = `700 ${size}px ${this.family}`;
    let most = 0;
    for (const line of text.split('\n')) most = Math.max(most, this.measure.measureText(line).width);
    if (this.widths.size > 2000) this.widths.clear();  // counting texts make many; keep it small
    this.widths.set(key, most);
    return most;
  }

  // Images are drawn from their colours: no art is shipped. A filled image shows its fill amount;
  // a procedural image has its rounded corners, border and gradient; a toggle's image names it.
  paintImage(el, set, v, at, name, sprite, isToggle) {
    if (el.dataset.sprite !== sprite) el.dataset.sprite = sprite;
    const look = this.colourImage(set, v, at, sprite, isToggle);
    const fill = v[at + 9], mode = v[at + 10];
    const type = Math.floor(mode / 4), method = mode % 4;
    if (type === FillType.Filled && fill < 1) {
      const cut = ((1 - fill) * 100).toFixed(2) + '%';
      const deg = (fill * 360).toFixed(1);
      set('clipPath', method === 0 ? `inset(0 ${cut} 0 0)` : method === 1 ? `inset(${cut} 0 0 0)` : '');
      set('maskImage', method === 2 ? `conic-gradient(#000 ${deg}deg, transparent ${deg}deg)` : '');
    } else {
      set('clipPath', look?.clip ?? '');
      set('maskImage', '');
    }
    const label = isToggle ? name.replace(/Toggle$/, '') : '';
    if (el.dataset.label === label && el.firstChild?.nodeType !== Node.TEXT_NODE) return;
    el.dataset.label = label;
    el.textContent = '';
    if (isToggle) {
      const span = document.createElement('span');
      span.className = 'name';
      span.textContent = label;
      el.appendChild(span);
    }
  }

  item() {
    const el = document.createElement('div');
    this.root.appendChild(el);
    const styles = {};
    // Writes a style only when it differs from what the element has.
    const set = (prop, value) => {
      if (styles[prop] === value) return;
      styles[prop] = value;
      el.style[prop] = value;
    };
    const item = { el, prev: new Float32Array(UI + CONTROL).fill(NaN), text: undefined, height: 0, set, shown: undefined, order: -1, frame: 0, id: undefined };
    this.items.push(item);
    return item;
  }
}

// Takes off an element what made it a control; returns whether it was one.
function dropControl(el) {
  if (el.dataset.control === undefined) return false;
  delete el.dataset.control;
  delete el.dataset.controlName;
  el.removeAttribute('role');
  el.removeAttribute('aria-checked');
  return true;
}
