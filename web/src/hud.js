// The HTML layer of the user interface: every graphic of the overlay canvases as an element, in
// drawing order, placed on its rectangle. Elements of a button or toggle take presses and hand them
// to the engine's control (see pointer.js); the rest let the pointer through to the game.
import { CONTROL, UI } from './layout.js';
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
const ICON = { background: 'rgba(255, 255, 255, .28)', radius: '16px' };
const isWhite = (v, at) => v[at] > 0.98 && v[at + 1] > 0.98 && v[at + 2] > 0.98;

export class Hud {
  constructor(root) {
    this.root = root;
    this.items = [];
  }

  /** The control shown by `element` (or by the element it lies in), or null. */
  controlAt(element) {
    const el = element?.closest?.('[data-control]');
    if (!el || !this.root.contains(el)) return null;
    return { el, control: Number(el.dataset.control), name: el.dataset.controlName };
  }

  draw(v, s, texts, names, screenHeight) {
    for (let k = 0; k < s.uiCount; ++k) this.drawOne(k, v, s.ui + UI * k, s, texts, names, screenHeight);
    for (let k = s.uiCount; k < this.items.length; ++k) this.items[k].el.style.display = 'none';
  }

  drawOne(k, v, at, s, texts, names, screenHeight) {
    const item = this.item(k);
    const el = item.el, st = el.style;
    const kind = v[at], control = v[at + 14];
    const key = [kind, v[at + 1], v[at + 2], v[at + 3], v[at + 4], v[at + 5], v[at + 6], v[at + 7], v[at + 8],
                 v[at + 9], v[at + 10], v[at + 11], v[at + 12], v[at + 13], control, v[at + 15], v[at + 16],
                 v[at + 17], v[at + 27], v[at + 28]].join(',') + (control >= 0 ? this.controlKey(v, s, control) : '') +
                (kind === UiKind.Text ? texts[v[at + 12]] : '');
    st.display = '';
    if (item.key === key) return;  // unchanged since the last frame
    item.key = key;
    const x = v[at + 1], y = v[at + 2], w = v[at + 3], h = v[at + 4];
    st.left = x + 'px';
    st.top = screenHeight - y - h + 'px';
    st.width = w + 'px';
    st.height = h + 'px';
    st.zIndex = String(k);
    // The engine turns counter-clockwise with y up; CSS turns clockwise with y down.
    st.transform = v[at + 28] ? `rotate(${(-v[at + 28]).toFixed(2)}deg)` : '';
    const name = names[v[at + 27]] ?? '';
    el.dataset.name = name;
    let cls = 'ui';
    if (kind === UiKind.Text) {
      cls += ' text';
      el.textContent = texts[v[at + 12]] ?? '';
      st.color = rgba(v, at + 5);
      st.fontSize = Math.max(v[at + 13], 1).toFixed(1) + 'px';
      st.background = 'none';
      // A label wider than its rectangle (a long word on a small button) is shrunk to fit it.
      st.whiteSpace = 'nowrap';
      if (el.scrollWidth > w + 1) st.fontSize = (Math.max(v[at + 13], 1) * w / el.scrollWidth).toFixed(1) + 'px';
      st.whiteSpace = '';
    } else {
      this.paintImage(el, v, at, name, names[v[at + 11]] ?? '', control >= 0 && v[s.controls + CONTROL * control] === 2);
    }
    if (control >= 0) {
      const c = s.controls + CONTROL * control;
      cls += ' press';
      if (v[c] === 2 && v[c + 1] === 0) cls += ' off';
      if (v[c + 2] === 0) cls += ' disabled';
      el.dataset.control = String(control);
      el.dataset.controlName = names[v[c + 3]] ?? '';
      el.setAttribute('role', v[c] === 2 ? 'switch' : 'button');
      if (v[c] === 2) el.setAttribute('aria-checked', v[c + 1] === 1 ? 'true' : 'false');
      else el.removeAttribute('aria-checked');
    } else {
      // A reused element keeps nothing of the control it showed before.
      delete el.dataset.control;
      delete el.dataset.controlName;
      el.removeAttribute('role');
      el.removeAttribute('aria-checked');
    }
    el.className = cls;
  }

  controlKey(v, s, control) {
    const c = s.controls + CONTROL * control;
    return `|${v[c]},${v[c + 1]},${v[c + 2]},${v[c + 3]}`;
  }

  // Images are drawn from their colours: no art is shipped. A filled image shows its fill amount;
  // a procedural image has its rounded corners, border and gradient; a toggle's image names it.
  paintImage(el, v, at, name, sprite, isToggle) {
    const st = el.style;
    const color = rgba(v, at + 5);
    el.dataset.sprite = sprite;
    const look = v[at] === UiKind.Image && sprite && isWhite(v, at + 5) ? SPRITES[sprite] ?? ICON : undefined;
    const radius = v[at + 15], border = v[at + 16], gradient = v[at + 17];
    st.borderRadius = v[at] === UiKind.ProceduralImage ? radius + 'px' : (isToggle ? '22%' : '6px');
    st.border = border > 0 ? `${border}px solid ${color}` : 'none';
    if (gradient >= 0) {
      const from = rgba(v, at + 18), to = rgba(v, at + 22);
      st.background = gradient === 3 ? `radial-gradient(${from}, ${to})` : `linear-gradient(${GRADIENT[gradient]}, ${from}, ${to})`;
    } else {
      st.background = border > 0 ? 'none' : look ? look.background : color;
    }
    if (look) {
      st.borderRadius = look.radius ?? '0';
      st.opacity = String(Math.min(Math.max(v[at + 8], 0), 1));
    } else {
      st.opacity = '';
    }
    const fill = v[at + 9], mode = v[at + 10];
    const type = Math.floor(mode / 4), method = mode % 4;
    if (type === FillType.Filled && fill < 1) {
      const cut = ((1 - fill) * 100).toFixed(2) + '%';
      const deg = (fill * 360).toFixed(1);
      st.clipPath = method === 0 ? `inset(0 ${cut} 0 0)` : method === 1 ? `inset(${cut} 0 0 0)` : '';
      st.maskImage = method === 2 ? `conic-gradient(#000 ${deg}deg, transparent ${deg}deg)` : '';
    } else {
      st.clipPath = look?.clip ?? '';
      st.maskImage = '';
    }
    el.textContent = '';
    if (isToggle) {
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name.replace(/Toggle$/, '');
      el.appendChild(label);
    }
  }

  item(k) {
    while (this.items.length <= k) {
      const el = document.createElement('div');
      this.root.appendChild(el);
      this.items.push({ el, key: '' });
    }
    return this.items[k];
  }
}
