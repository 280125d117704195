// The track from above on a 2D canvas: the road with its lanes and a 0.5-unit grid, the level's
// objects over their footprints with their values, the selection. The track runs up the screen
// (+z up, +x right). A finger or the mouse on an object selects it and drags it (snapped to the grid);
// on the empty track it scrolls; two fingers pinch to zoom, as do the wheel with Ctrl and the zoom
// buttons; the wheel scrolls.
import { GRID, position, snap } from './level_document.js';
import { look } from './look.js';

const MIN_SCALE = 6, MAX_SCALE = 160;  // pixels per unit
const MIN_TARGET_PX = 18;              // the smallest object is still this easy to hit
const SLOP_PX = 6;
const MIN_DRAWN_PX = 10;               // a thin object (a gate's bar) is drawn at least this deep
const FIT_LENGTH = 20;                 // units of track in view at the start

export class TrackView {
  constructor(canvas, doc, { items, track, moved }) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.doc = doc;
    this.items = items;  // template -> palette item
    this.track = track;
    this.moved = moved;  // called while a drag moves the selected object
    this.scale = 0;      // set by fit()
    this.cx = 0;         // world x at the canvas's centre
    this.z0 = -2;        // world z at the canvas's bottom edge
    this.ghost = null;   // { item, x, z }: an object being dragged in from the palette
    this.pointers = new Map();
    this.gesture = null;
    this.bind();
  }

  get width() { return this.canvas.clientWidth; }
  get height() { return this.canvas.clientHeight; }

  /** The view's place on the track, kept across a play-test and a reload. */
  get place() { return { scale: this.scale, cx: this.cx, z0: this.z0 }; }
  set place(p) {
    if (!p || !(p.scale > 0)) return;
    Object.assign(this, { scale: p.scale, cx: p.cx, z0: p.z0 });
    this.draw();
  }

  resize() {
    const dpr = window.devicePixelRatio || 1;
    this.canvas.width = Math.max(1, Math.round(this.width * dpr));
    this.canvas.height = Math.max(1, Math.round(this.height * dpr));
    if (!this.scale) this.fit();
    this.draw();
  }

  /** Fits the road's width (and a margin) to the canvas, with at least FIT_LENGTH units of it in view. */
  fit() {
    const half = this.track.width / 2 + 2;
    this.scale = clamp(Math.min(this.width / (2 * half), this.height / FIT_LENGTH), MIN_SCALE, MAX_SCALE);
    this.cx = 0;
    this.z0 = -2;
  }

  zoom(factor, sx = this.width / 2, sy = this.height / 2) {
    const [x, z] = this.toWorld(sx, sy);
    this.scale = clamp(this.scale * factor, MIN_SCALE, MAX_SCALE);
    this.cx = x - (sx - this.width / 2) / this.scale;
    this.z0 = z - (this.height - sy) / this.scale;
    this.draw();
  }

  /** Scrolls so that world z `z` is in the lower third of the view. */
  showZ(z) {
    this.z0 = z - this.height / 3 / this.scale;
    this.draw();
  }

  /** Scrolls, if need be, so that world z `z` shows above `clearPx` canvas pixels from the top (a sheet
   *  over the lower part of the view). */
  reveal(z, clearPx) {
    const [, sy] = this.toScreen(0, z);
    if (sy > 24 && sy < clearPx - 24) return;
    this.z0 = z - (this.height - clearPx / 2) / this.scale;
    this.draw();
  }

  toScreen(x, z) { return [this.width / 2 + (x - this.cx) * this.scale, this.height - (z - this.z0) * this.scale]; }
  toWorld(sx, sy) { return [this.cx + (sx - this.width / 2) / this.scale, this.z0 + (this.height - sy) / this.scale]; }
  /** World point under a page point (clientX, clientY), or null when it is outside the canvas. */
  worldAt(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect();
    const sx = clientX - r.left, sy = clientY - r.top;
    if (sx < 0 || sy < 0 || sx > r.width || sy > r.height) return null;
    return this.toWorld(sx, sy);
  }
  /** The world point at the middle of the view, on the grid. */
  middle() {
    const [x, z] = this.toWorld(this.width / 2, this.height / 2);
    return [snap(x), snap(z)];
  }

  /** Where a record stands on the floor: its middle [x, z] and its size [w, d] (world units). Most
   *  objects stand around their position; the finish area's rows lie ahead of it across the road. */
  footprint(record) {
    const p = position(record);
    const [w, d] = this.items.get(record.Object)?.size ?? [1, 1];
    if (/FinishArea/.test(record.Object)) return { x: p[0], z: p[2] + d / 2, w: Math.max(w, this.track.width), d };
    return { x: p[0], z: p[2], w, d };
  }

  /** The object under a canvas point: the smallest footprint there (a gate over the finish area). */
  hit(sx, sy) {
    const [x, z] = this.toWorld(sx, sy);
    const least = MIN_TARGET_PX / this.scale;
    let best = -1, bestArea = Infinity;
    this.doc.records.forEach((record, i) => {
      const f = this.footprint(record);
      const w = Math.max(f.w, least), d = Math.max(f.d, least);
      if (Math.abs(x - f.x) > w / 2 || Math.abs(z - f.z) > d / 2) return;
      if (w * d < bestArea) { best = i; bestArea = w * d; }
    });
    return best;
  }

  length() {
    let end = 20;
    for (const record of this.doc.records) {
      const f = this.footprint(record);
      end = Math.max(end, f.z + f.d / 2);
    }
    return end;
  }

  bind() {
    const c = this.canvas;
    const local = (e) => { const r = c.getBoundingClientRect(); return [e.clientX - r.left, e.clientY - r.top]; };
    c.addEventListener('pointerdown', (e) => {
      c.setPointerCapture?.(e.pointerId);
      this.pointers.set(e.pointerId, local(e));
      e.preventDefault();  // no text selection, no emulated mouse; so the panel's field is left by hand:
      document.activeElement?.blur?.();  // the keys go to the editor's shortcuts again
      if (this.pointers.size === 2) {
        this.endGesture(false);
        const [a, b] = [...this.pointers.values()];
        this.gesture = { kind: 'pinch', distance: Math.hypot(a[0] - b[0], a[1] - b[1]), scale: this.scale };
        return;
      }
      if (this.pointers.size > 2) return;
      const [sx, sy] = local(e);
      const index = this.hit(sx, sy);
      if (index >= 0) {
        if (index !== this.doc.selected) this.doc.select(index);
        const p = position(this.doc.records[index]);
        this.gesture = { kind: 'drag', index, from: [sx, sy], start: [p[0], p[2]], before: this.doc.snapshot(), slid: false };
      } else {
        this.gesture = { kind: 'pan', from: [sx, sy], cx: this.cx, z0: this.z0, slid: false };
      }
    });
    c.addEventListener('pointermove', (e) => {
      if (!this.pointers.has(e.pointerId)) return;
      this.pointers.set(e.pointerId, local(e));
      const g = this.gesture;
      if (!g) return;
      if (g.kind === 'pinch') {
        const [a, b] = [...this.pointers.values()];
        const d = Math.hypot(a[0] - b[0], a[1] - b[1]);
        if (g.distance > 0) this.zoom((g.scale * d / g.distance) / this.scale, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        return;
      }
      const [sx, sy] = local(e);
      const dx = sx - g.from[0], dy = sy - g.from[1];
      if (!g.slid && Math.hypot(dx, dy) < SLOP_PX) return;
      g.slid = true;
      if (g.kind === 'pan') {
        this.cx = g.cx - dx / this.scale;
        this.z0 = g.z0 + dy / this.scale;
        this.draw();
      } else {
        const record = this.doc.records[g.index];
        if (!record) return;
        const p = position(record);
        const x = snap(g.start[0] + dx / this.scale), z = snap(g.start[1] - dy / this.scale);
        if (x === p[0] && z === p[2]) return;
        setPosition(record, x, z);
        this.draw();
        this.moved();
      }
    });
    const end = (e) => {
      if (!this.pointers.delete(e.pointerId)) return;
      const g = this.gesture;
      if (g?.kind === 'pinch' && this.pointers.size < 2) { this.gesture = null; return; }
      if (this.pointers.size === 0) this.endGesture(e.type === 'pointerup');
    };
    c.addEventListener('pointerup', end);
    c.addEventListener('pointercancel', end);
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      const [sx, sy] = local(e);
      if (e.ctrlKey || e.metaKey) this.zoom(Math.exp(-e.deltaY / 300), sx, sy);
      else {
        const unit = e.deltaMode === 1 ? 16 : 1;
        this.z0 -= (e.deltaY * unit) / this.scale;
        this.cx += ((e.shiftKey ? e.deltaY : e.deltaX) * unit) / this.scale;
        this.draw();
      }
    }, { passive: false });
  }

  endGesture(lifted) {
    const g = this.gesture;
    this.gesture = null;
    if (!g) return;
    if (g.kind === 'drag') this.doc.commit(g.before);
    else if (g.kind === 'pan' && !g.slid && lifted && this.doc.selected >= 0) this.doc.select(-1);  // a tap on the empty track
  }

  draw() {
    const { ctx, width: W, height: H } = this;
    if (!this.scale) return;
    const dpr = this.canvas.width / Math.max(W, 1);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#5f9e4a';
    ctx.fillRect(0, 0, W, H);
    this.drawRoad();
    this.doc.records.forEach((record, i) => this.drawObject(record, i === this.doc.selected));
    if (this.ghost) {
      ctx.globalAlpha = 0.6;
      this.drawObject({ ...this.ghost.item.record, RootTransfrom: { LocalPosition: [this.ghost.x, 0, this.ghost.z] } }, true);
      ctx.globalAlpha = 1;
    }
  }

  drawRoad() {
    const { ctx, width: W, height: H, scale } = this;
    const half = this.track.width / 2;
    const end = this.length() + 10;
    const [left, top] = this.toScreen(-half, end);
    const [right, bottom] = this.toScreen(half, this.track.start ?? 0);
    ctx.fillStyle = '#59636e';
    ctx.fillRect(left, top, right - left, bottom - top);
    // The grid: every 0.5 unit faintly, every unit more strongly, when it is not too dense to see.
    const [wx0, wz1] = this.toWorld(0, 0), [wx1, wz0] = this.toWorld(W, H);
    if (GRID * scale >= 5) {
      for (let x = Math.ceil(wx0 / GRID) * GRID; x <= wx1; x += GRID) {
        const [sx] = this.toScreen(x, 0);
        ctx.strokeStyle = Math.abs(x % 1) < 1e-6 ? 'rgba(255,255,255,.22)' : 'rgba(255,255,255,.09)';
        line(ctx, sx, 0, sx, H);
      }
      for (let z = Math.ceil(wz0 / GRID) * GRID; z <= wz1; z += GRID) {
        const [, sy] = this.toScreen(0, z);
        ctx.strokeStyle = Math.abs(z % 1) < 1e-6 ? 'rgba(255,255,255,.22)' : 'rgba(255,255,255,.09)';
        line(ctx, 0, sy, W, sy);
      }
    }
    // The hand's steering range, its lanes and the kerbs.
    ctx.strokeStyle = 'rgba(255,228,92,.45)';
    for (const x of this.track.steer ?? []) {
      const [sx] = this.toScreen(x, 0);
      line(ctx, sx, top, sx, bottom);
    }
    ctx.setLineDash([10, 10]);
    ctx.strokeStyle = 'rgba(255,255,255,.75)';
    ctx.lineWidth = 2;
    for (const x of lanes(this.track)) {
      const [sx] = this.toScreen(x, 0);
      line(ctx, sx, top, sx, bottom);
    }
    ctx.setLineDash([]);
    ctx.strokeStyle = '#e9edf0';
    ctx.lineWidth = 3;
    line(ctx, left, top, left, bottom);
    line(ctx, right, top, right, bottom);
    ctx.lineWidth = 1;
    // Distances along the track.
    ctx.fillStyle = '#fff';
    ctx.font = '600 11px system-ui, sans-serif';
    ctx.textAlign = 'left';
    ctx.textBaseline = 'middle';
    const every = scale >= 20 ? 5 : scale >= 8 ? 10 : 20;
    for (let z = Math.max(0, Math.ceil(wz0 / every) * every); z <= wz1; z += every) {
      const [, sy] = this.toScreen(0, z);
      ctx.fillText(`${z}`, 4, sy);
    }
    const [, start] = this.toScreen(0, 0);
    ctx.fillStyle = 'rgba(255,255,255,.9)';
    ctx.fillRect(left, start - 1.5, right - left, 3);
  }

  drawObject(record, selected) {
    const { ctx, scale } = this;
    const item = this.items.get(record.Object);
    const l = look(record, item);
    const f = this.footprint(record);
    const [cx, cy] = this.toScreen(f.x, f.z);
    const w = Math.max(f.w * scale, MIN_DRAWN_PX), d = Math.max(f.d * scale, MIN_DRAWN_PX);
    const x0 = cx - w / 2, y0 = cy - d / 2;
    ctx.save();
    if (l.faded) ctx.globalAlpha *= 0.45;
    ctx.fillStyle = l.fill;
    ctx.strokeStyle = 'rgba(0,0,0,.55)';
    ctx.lineWidth = 1.5;
    switch (l.shape) {
      case 'gate':
        ctx.globalAlpha *= 0.85;
        roundRect(ctx, x0, y0, w, d, 3);
        ctx.fill();
        ctx.stroke();
        ctx.fillStyle = '#eee';  // the posts
        ctx.fillRect(x0 - 2, y0 - 2, 5, d + 4);
        ctx.fillRect(x0 + w - 3, y0 - 2, 5, d + 4);
        break;
      case 'round':
        ctx.beginPath();
        ctx.ellipse(cx, cy, w / 2, d / 2, 0, 0, Math.PI * 2);
        ctx.fill();
        ctx.stroke();
        break;
      case 'saw': {
        const r = Math.min(w, d) / 2, teeth = 12;
        ctx.beginPath();
        for (let k = 0; k <= teeth * 2; ++k) {
          const a = (k / (teeth * 2)) * Math.PI * 2, rr = k % 2 ? r * 0.75 : r;
          ctx.lineTo(cx + Math.cos(a) * rr * (w / 2 / r), cy + Math.sin(a) * rr * (d / 2 / r));
        }
        ctx.fill();
        ctx.stroke();
        break;
      }
      case 'spikes': {
        const n = Math.max(2, Math.round(w / 12));
        ctx.beginPath();
        for (let k = 0; k < n; ++k) {
          ctx.moveTo(x0 + (k * w) / n, y0 + d);
          ctx.lineTo(x0 + ((k + 0.5) * w) / n, y0);
          ctx.lineTo(x0 + ((k + 1) * w) / n, y0 + d);
        }
        ctx.fill();
        ctx.stroke();
        break;
      }
      case 'strip':
        ctx.globalAlpha *= 0.8;
        ctx.fillRect(x0, y0, w, d);
        ctx.fillStyle = 'rgba(255,255,255,.6)';
        for (let k = 1; k <= 3; ++k) chevron(ctx, cx, y0 + (k * d) / 4, Math.min(w, d) / 4);
        break;
      case 'checker': {
        const n = Math.max(2, Math.round(w / 8));
        for (let k = 0; k < n; ++k) {
          ctx.fillStyle = k % 2 ? '#222' : '#fff';
          ctx.fillRect(x0 + (k * w) / n, y0, w / n + 0.5, d);
        }
        break;
      }
      case 'rows': {
        ctx.globalAlpha *= 0.35;
        ctx.fillRect(x0, y0, w, d);
        ctx.globalAlpha /= 0.35;
        ctx.strokeStyle = 'rgba(255,255,255,.35)';
        const rows = 20;
        for (let k = 1; k < rows; ++k) line(ctx, x0, y0 + (k * d) / rows, x0 + w, y0 + (k * d) / rows);
        break;
      }
      default:
        roundRect(ctx, x0, y0, w, d, 2);
        ctx.fill();
        ctx.stroke();
    }
    if (!l.known) {  // a template the game does not have
      ctx.strokeStyle = '#ff2d2d';
      ctx.setLineDash([4, 3]);
      ctx.strokeRect(x0, y0, w, d);
      ctx.setLineDash([]);
    }
    if (selected) {
      ctx.strokeStyle = '#ffe45c';
      ctx.lineWidth = 3;
      ctx.strokeRect(x0 - 4, y0 - 4, w + 8, d + 8);
    }
    if (l.text && scale >= 10) {
      ctx.font = `800 ${Math.round(clamp(scale * 0.32, 10, 15))}px system-ui, sans-serif`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.lineWidth = 3;
      ctx.strokeStyle = 'rgba(0,0,0,.8)';
      ctx.fillStyle = '#fff';
      // On the object, or just below it when it is too thin to hold its text (a saw, a coin).
      const ty = l.shape === 'rows' ? y0 + d - 12 : d < 22 ? y0 + d + 9 : cy;
      ctx.strokeText(l.text, cx, ty);
      ctx.fillText(l.text, cx, ty);
    }
    ctx.restore();
  }
}

/** Sets a record's position on the track (x across, z along), keeping its height. */
export function setPosition(record, x, z) {
  record.RootTransfrom ??= { LocalPosition: [0, 0, 0], LocalRotation: [0, 0, 0, 1], LocalScale: [1, 1, 1] };
  const p = record.RootTransfrom.LocalPosition ?? [0, 0, 0];
  record.RootTransfrom.LocalPosition = [x, p[1] ?? 0, z];
}

// The lanes' x (their middles), as the palette gives them.
const lanes = (track) => (Array.isArray(track.lanes) ? track.lanes : []);

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);
function line(ctx, x0, y0, x1, y1) { ctx.beginPath(); ctx.moveTo(x0, y0); ctx.lineTo(x1, y1); ctx.stroke(); }
function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}
function chevron(ctx, cx, cy, r) {
  ctx.beginPath();
  ctx.moveTo(cx - r, cy + r / 2);
  ctx.lineTo(cx, cy - r / 2);
  ctx.lineTo(cx + r, cy + r / 2);
  ctx.lineTo(cx + r, cy + r);
  ctx.lineTo(cx, cy);
  ctx.lineTo(cx - r, cy + r);
  ctx.fill();
}
