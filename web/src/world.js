// The 3D view: draws the engine's scene from the frame's view with the page's own renderer
// (renderer.js). Repeated shapes are instanced (one draw call per primitive and look), beams are
// bright flickering tubes, effects are short bursts of sparks, world texts are HTML labels facing
// the camera. No shadows.
// three.js's geometry makers and maths, from their own modules: the package's bundle would bring its
// whole renderer along.
import { BoxGeometry } from 'three/src/geometries/BoxGeometry.js';
import { CapsuleGeometry } from 'three/src/geometries/CapsuleGeometry.js';
import { CylinderGeometry } from 'three/src/geometries/CylinderGeometry.js';
import { OctahedronGeometry } from 'three/src/geometries/OctahedronGeometry.js';
import { PlaneGeometry } from 'three/src/geometries/PlaneGeometry.js';
import { SphereGeometry } from 'three/src/geometries/SphereGeometry.js';
import { OrthographicCamera } from 'three/src/cameras/OrthographicCamera.js';
import { PerspectiveCamera } from 'three/src/cameras/PerspectiveCamera.js';
import { Matrix4 } from 'three/src/math/Matrix4.js';
import { Quaternion } from 'three/src/math/Quaternion.js';
import { Vector3 } from 'three/src/math/Vector3.js';
import { createContext, sizeCanvas } from './context.js';
import { BURST, CAMERA, LABEL, Look, Primitive } from './layout.js';
import { Batch, COLOUR, OFFSET, Pass, Renderer, rgb, STRIDE } from './renderer.js';

const SKY = 0x7cc8f2;
const FOG = { colour: SKY, near: 60, far: 220 };
// A sky light from above (and a grey one from below) and a sun from the left, behind the camera.
const LIGHT = { sky: 0xffffff, ground: 0x667788, skyStrength: 1.6, sun: 0xffffff, sunStrength: 1.4, sunward: [-3, 10, 4] };
const SPARKS_PER_BURST = 10;
const GROUND = 0x9ccf7a;
const MAX_LABEL_SCREEN = 0.045;  // of the screen's height
// Smaller texts are not shown: on a phone they are specks (far capsule rows), not numbers to read.
const MIN_LABEL_PX = 7;
// The road's lane marks: dashes between the hand's lanes (1.5 units apart) on the 7-unit road the
// game lays along the track's middle. They stay put in the world, so they scroll under the hand.
const LANE_MARKS = [-2.25, -0.75, 0.75, 2.25];
const DASH = { period: 3, length: 1.3, width: 0.09, behind: 6, ahead: 45 };
// Confetti at a win: pieces thrown up in front of the camera, fluttering down for a few seconds.
const CONFETTI = { pieces: 160, seconds: 3.2, rgb: [0xff4d6d, 0xffd23f, 0x3ec1d3, 0x7bd389, 0xb388ff, 0xffffff].map((c) => rgb(c)) };

// The shapes' vertices and faces, from three.js's geometry makers.
function shapes() {
  const plane = new PlaneGeometry(10, 10);
  plane.rotateX(-Math.PI / 2);  // facing up
  return {
    [Primitive.Box]: new BoxGeometry(1, 1, 1),
    [Primitive.Sphere]: new SphereGeometry(0.5, 20, 14),
    [Primitive.Cylinder]: new CylinderGeometry(0.5, 0.5, 2, 20),
    [Primitive.Capsule]: new CapsuleGeometry(0.5, 1, 6, 16),
    [Primitive.Plane]: plane,
    [Primitive.Quad]: new PlaneGeometry(1, 1),
    [Primitive.FittedBox]: new BoxGeometry(1, 1, 1),
  };
}

// A geometry's arrays; one without faces listed has its vertices taken three by three.
function arrays(geometry) {
  const position = geometry.getAttribute('position').array, normal = geometry.getAttribute('normal').array;
  const index = geometry.getIndex()?.array ?? Uint16Array.from({ length: position.length / 3 }, (_, i) => i);
  return { position, normal, index };
}

// A flat shape seen from both sides in a pass that culls back faces: its faces again, turned the
// other way with their normals reversed. Each side is then lit as itself.
function twoSided({ position, normal, index }) {
  const n = position.length;
  const doubled = (a, sign) => {
    const out = new Float32Array(2 * n);
    out.set(a);
    for (let i = 0; i < n; ++i) out[n + i] = sign * a[i];
    return out;
  };
  const vertices = n / 3;
  const faces = new (vertices * 2 > 65535 ? Uint32Array : Uint16Array)(2 * index.length);
  faces.set(index);
  for (let i = 0; i < index.length; i += 3) {
    faces[index.length + i] = index[i] + vertices;
    faces[index.length + i + 1] = index[i + 2] + vertices;
    faces[index.length + i + 2] = index[i + 1] + vertices;
  }
  return { position: doubled(position, 1), normal: doubled(normal, -1), index: faces };
}

// A batch of one of the view's shapes: filled from the view's buckets each frame.
class ShapeBatch extends Batch {
  /** `striped`: the batch's shapes are textured and take their offsets from the view. */
  constructor(renderer, shape, pass, striped = false) {
    super(renderer, shape, pass);
    this.striped = striped;
    this.placed = new Float32Array(0);  // the placements as the view gave them, before any flip below
  }

  /**
   * Copies a bucket of the view (`n` instances: matrices, RGBA colours, texture offsets) into the
   * batch and marks for upload only the spans that differ from the last frame: most of the track
   * stands still, and a frame's uploads are the larger part of its drawing.
   */
  fill(v, matrices, colors, offsets, n) {
    const d = this.reserve(n);
    if (this.placed.length < 16 * this.capacity) {
      const placed = new Float32Array(16 * this.capacity).fill(NaN);
      placed.set(this.placed);
      this.placed = placed;
    }
    const placed = this.placed, striped = this.striped;
    for (let i = 0; i < n; ++i) {
      const at = matrices + 16 * i, from = 16 * i, to = STRIDE * i;
      let changed = false;
      for (let j = 0; j < 16; ++j) if (placed[from + j] !== v[at + j]) { changed = true; break; }
      if (changed) {
        // A mirrored placement (a left hand made from a right one) turns the shape inside out: its
        // faces wind the other way and are culled. Every primitive is symmetric across its own x,
        // so flipping that axis back draws the same shape the right way out.
        const det = v[at] * (v[at + 5] * v[at + 10] - v[at + 6] * v[at + 9]) -
                    v[at + 4] * (v[at + 1] * v[at + 10] - v[at + 2] * v[at + 9]) +
                    v[at + 8] * (v[at + 1] * v[at + 6] - v[at + 2] * v[at + 5]);
        const flip = det < 0 ? -1 : 1;
        for (let j = 0; j < 16; ++j) {
          placed[from + j] = v[at + j];
          d[to + j] = j < 3 ? flip * v[at + j] : v[at + j];
        }
      }
      const c = colors + 4 * i, k = to + COLOUR;
      if (d[k] !== v[c] || d[k + 1] !== v[c + 1] || d[k + 2] !== v[c + 2]) {
        d[k] = v[c]; d[k + 1] = v[c + 1]; d[k + 2] = v[c + 2];
        changed = true;
      }
      if (striped) {
        const o = offsets + 2 * i, q = to + OFFSET;
        if (d[q] !== v[o] || d[q + 1] !== v[o + 1]) { d[q] = v[o]; d[q + 1] = v[o + 1]; changed = true; }
      }
      if (changed) this.changed(i, i + 1);  // near ones go up as one span (see Batch.changed)
    }
    this.show(n);
  }
}

export class World {
  /**
   * `ground`: draw the wide ground under the track (the game's page does; a bare view does not).
   * `context`: the canvas's WebGL context, when it is made already (see context.js).
   */
  constructor(canvas, labelLayer, { ground = false, context } = {}) {
    this.canvas = canvas;
    this.labelLayer = labelLayer;
    this.gl = context ?? createContext(canvas, Math.max(canvas.clientWidth, 1), Math.max(canvas.clientHeight, 1));
    this.renderer = new Renderer(this.gl, { background: SKY, light: LIGHT, fog: FOG });
    this.perspective = new PerspectiveCamera(60, 1, 0.3, 1000);
    this.ortho = new OrthographicCamera(-1, 1, 1, -1, 0.3, 1000);
    this.camera = this.perspective;

    const r = this.renderer;
    const geo = shapes();
    const shape = new Map();  // one GPU copy of each shape, shared by its batches
    const flat = new Map();   // and of flat shapes with both sides
    const shapeOf = (p, bothSides) => {
      const cache = bothSides ? flat : shape;
      if (!cache.has(p)) cache.set(p, r.shape(bothSides ? twoSided(arrays(geo[p])) : arrays(geo[p])));
      return cache.get(p);
    };
    // The game's track has strips but no land: a wide ground under it, kept under the camera, so
    // that the hand and the pieces stand on something; and the road's lane marks.
    this.ground = new Batch(r, r.shape(arrays(new PlaneGeometry(600, 600).rotateX(-Math.PI / 2))), Pass.solid);
    this.ground.reserve(1);
    this.ground.place(0, new Matrix4().makeTranslation(0, -0.02, 0).elements);
    this.ground.colour(0, ...rgb(GROUND));
    this.ground.show(ground ? 1 : 0);
    this.dashes = laneDashes(r, this.lightOnTop());
    if (!ground) this.dashes.show(0);
    this.shown = ground;

    this.batches = new Map();
    const opaque = [], glass = [];
    for (const key of Object.keys(geo)) {
      const p = Number(key);
      const isFlat = p === Primitive.Quad || p === Primitive.Plane;
      for (let look = 0; look < 4; ++look) {
        const textured = (look & Look.Textured) !== 0, translucent = (look & Look.Translucent) !== 0;
        // Glass shows both faces anyway; an opaque flat shape carries its back faces as geometry.
        const batch = new ShapeBatch(r, shapeOf(p, isFlat && !translucent), translucent ? Pass.glass : Pass.solid, textured);
        this.batches.set(p * 4 + look, batch);
        (translucent ? glass : opaque).push(batch);
      }
    }
    this.batchList = [...opaque, ...glass];
    this.firstBatches = opaque;  // the batches a level's first frame may draw (see prepare)
    this.frame = 0;
    this.confetti = new Batch(r, r.shape(arrays(new PlaneGeometry(0.24, 0.15))), Pass.paper);
    this.confettiAge = Infinity;
    // A beam's core and halo are one batch: added light needs no order, and each instance's colour
    // carries its opacity (see drawBeams).
    this.beams = new Batch(r, r.shape(arrays(new CylinderGeometry(1, 1, 1, 8, 1, true))), Pass.glow(1));
    this.sparks = new Batch(r, r.shape(arrays(new OctahedronGeometry(1, 0))), Pass.glow(0.9));
    this.sparkDirections = new Map();  // seed -> directions of its sparks
    // Drawn in this order: the opaque, then glass, then what glows.
    this.drawOrder = [this.ground, this.dashes, ...opaque, this.confetti, ...glass, this.beams, this.sparks];
    this.coins = ground;  // the game's page sends the coins of a gold burst to the purse
    this.burstAges = new Map();  // seed -> age last seen: a burst younger than before has just started
    this.burstAgesNext = new Map();

    this.labels = [];
    this.shownLabels = [];  // the frame's labels on screen, reused from frame to frame
    this.labelSize = 16;
    this.purse = null;
    this.topClear = 0;  // pixels at the top of the screen that world labels keep clear of
    this.labelsShown = true;  // false while a panel covers the world (the wheel, a lost level)
    this.m = new Matrix4(); this.viewProjection = new Matrix4(); this.q = new Quaternion(); this.a = new Vector3(); this.b = new Vector3();
    this.s = new Vector3(); this.mid = new Vector3(); this.up = new Vector3(0, 1, 0);
    this.time = 0;
    this.spent = { render: 0, labels: 0 };  // ms of the last frame's drawing, by part
  }

  // How bright the lights make a face that looks up (the lit shade of the colour 1): the road's
  // marks are brightened by its inverse to stay their own white.
  lightOnTop() {
    const [x, y, z] = LIGHT.sunward;
    return (LIGHT.skyStrength + LIGHT.sunStrength * Math.max(y / Math.hypot(x, y, z), 0)) / Math.PI;
  }

  /**
   * Starts the GPU's work for the first frame: the shader program compiles and links in the GPU
   * process while the page goes on with the game's module, and the first frame's batches get their
   * buffers. `warmUp` then draws each once.
   */
  prepare() {
    for (const batch of this.firstBatches) {
      if (batch.capacity > 0) continue;
      batch.reserve(1);
      batch.place(0, this.m.makeScale(1e-9, 1e-9, 1e-9).elements);  // drawn, but covers no pixel
      batch.changed(0, 1);
    }
    this.gl.flush();
  }

  /**
   * Draws the first frame's batches once, with nothing on screen but the sky: the GPU process
   * makes their draw states (in a software renderer, about as dear as the program) while the page
   * starts the game. Call it after `prepare` and `resize`.
   */
  warmUp() {
    for (const batch of this.firstBatches) batch.show(1);
    this.renderer.draw(this.firstBatches, this.viewOf(this.perspective), this.perspective.matrixWorldInverse.elements,
                       this.gl.drawingBufferWidth, this.gl.drawingBufferHeight);
    for (const batch of this.firstBatches) batch.show(0);
    this.gl.flush();
  }

  resize(width, height) {
    sizeCanvas(this.canvas, width, height);
    this.width = width; this.height = height;
    // Labels are laid out at the largest size they take, then scaled down (see drawLabels).
    this.labelSize = Math.max(Math.round(height * MAX_LABEL_SCREEN), 8);
    this.labelLayer.style.fontSize = this.labelSize + 'px';
    this.purse = null;  // where flying coins land: read again after the layout changed
  }

  /** Draws one frame of the view `v` (see layout.js) with the frame's texts. */
  draw(v, s, texts, dt) {
    this.time += dt;
    this.placeCamera(v, s);
    const cam = this.camera.position;
    this.ground.shift[0] = cam.x; this.ground.shift[2] = cam.z;
    this.dashes.shift[2] = Math.round(cam.z / DASH.period) * DASH.period;
    const frame = ++this.frame;
    for (let k = 0; k < s.bucketCount; ++k) {
      const b = s.buckets[k];
      const batch = this.batches.get(b.primitive * 4 + b.look);
      if (!batch) continue;
      batch.frame = frame;
      batch.fill(v, b.matrices, b.colors, b.offsets, b.count);
    }
    for (const batch of this.batchList) if (batch.frame !== frame) batch.show(0);
    this.drawBeams(v, s);
    this.drawBursts(v, s);
    this.drawConfetti(v, s, texts, dt);
    const t0 = performance.now();
    this.renderer.draw(this.drawOrder, this.viewProjection.elements, this.camera.matrixWorldInverse.elements,
                       this.gl.drawingBufferWidth, this.gl.drawingBufferHeight);
    const t1 = performance.now();
    this.drawLabels(v, s, texts);
    if (this.coins) this.sendCoins(v, s);
    this.spent.render = t1 - t0;
    this.spent.labels = performance.now() - t1;
  }

  // A gold burst (money paid out) sends a few coins from where it is to the purse.
  sendCoins(v, s) {
    if (s.burstCount === 0 && this.burstAges.size === 0) return;
    const seen = this.burstAgesNext;  // two maps in turn: no allocation per frame
    seen.clear();
    for (let k = 0; k < s.burstCount; ++k) {
      const at = s.bursts + BURST * k;
      const seed = v[at + 10], age = v[at + 3];
      seen.set(seed, age);
      const before = this.burstAges.get(seed);
      if (before !== undefined && before <= age) continue;
      if (!(v[at + 5] > 0.9 && v[at + 6] > 0.6 && v[at + 7] < 0.4)) continue;
      this.a.set(v[at], v[at + 1], v[at + 2]).project(this.camera);
      if (Math.abs(this.a.x) > 1 || Math.abs(this.a.y) > 1) continue;
      this.purse ??= purseOn(this.labelLayer);
      flyCoins(this.labelLayer, this.purse, ((this.a.x + 1) / 2) * this.width, ((1 - this.a.y) / 2) * this.height);
    }
    this.burstAgesNext = this.burstAges;
    this.burstAges = seen;
  }

  placeCamera(v, s) {
    const c = s.camera;
    const ortho = s.cameraPresent && v[c + 10] === 1;
    const cam = ortho ? this.ortho : this.perspective;
    const aspect = this.width / Math.max(this.height, 1);
    if (s.cameraPresent) {
      cam.position.set(v[c], v[c + 1], v[c + 2]);
      cam.quaternion.set(v[c + 3], v[c + 4], v[c + 5], v[c + 6]);
      cam.near = v[c + 8]; cam.far = v[c + 9];
      if (ortho) {
        const h = v[c + 11];
        Object.assign(cam, { top: h, bottom: -h, left: -h * aspect, right: h * aspect });
      } else {
        cam.fov = v[c + 7];
      }
    } else {
      cam.position.set(0, 8, 10);
      cam.lookAt(0, 0, -10);
    }
    if (!ortho) cam.aspect = aspect;
    cam.updateProjectionMatrix();
    cam.updateMatrixWorld();
    this.camera = cam;
    this.viewOf(cam);
  }

  // The camera's view-projection, kept for the frame's drawing and labels; returns its numbers.
  viewOf(cam) {
    return this.viewProjection.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse).elements;
  }

  // Each segment of a line is a tube from one point to the next; core and halo flicker. The core
  // (instances 0 to n) glows at 0.95 of its colour, the halo (n to 2n) at 0.3: a colour is clamped
  // to 1 before it is added, so it is clamped here before its opacity scales it.
  drawBeams(v, s) {
    let n = 0;
    for (const l of s.lines) n += l.count - 1;
    const beams = this.beams;
    beams.reserve(2 * n);
    const glow = (x, opacity) => Math.min(x, 1) * opacity;
    let i = 0;
    for (const l of s.lines) {
      const w0 = v[l.at + 1], w1 = v[l.at + 2];
      for (let k = 0; k + 1 < l.count; ++k, ++i) {
        const p = l.points + 3 * k;
        this.a.set(v[p], v[p + 1], v[p + 2]);
        this.b.set(v[p + 3], v[p + 4], v[p + 5]);
        const t = (k + 0.5) / (l.count - 1);
        const width = (w0 + (w1 - w0) * t) * (0.6 + 0.8 * Math.random());
        const r = v[l.at + 3] + (v[l.at + 7] - v[l.at + 3]) * t;
        const g = v[l.at + 4] + (v[l.at + 8] - v[l.at + 4]) * t;
        const bl = v[l.at + 5] + (v[l.at + 9] - v[l.at + 5]) * t;
        this.segment(beams, i, width * 0.5, glow(0.6 + 0.6 * r, 0.95), glow(0.6 + 0.6 * g, 0.95), glow(0.6 + 0.6 * bl, 0.95));
        this.segment(beams, n + i, width * 1.6, glow(r, 0.3), glow(g, 0.3), glow(bl, 0.3));
      }
    }
    beams.changed(0, 2 * n);
    beams.show(2 * n);
  }

  segment(batch, i, radius, r, g, b) {
    const dir = this.s.subVectors(this.b, this.a);
    const length = dir.length();
    if (length > 1e-6) this.q.setFromUnitVectors(this.up, dir.divideScalar(length));
    const mid = this.mid.addVectors(this.a, this.b).multiplyScalar(0.5);
    this.m.compose(mid, this.q, this.s.set(radius, length, radius));
    batch.place(i, this.m.elements);
    batch.colour(i, r, g, b);
  }

  // A burst throws sparks outwards from its centre; they shrink as it ends.
  drawBursts(v, s) {
    const n = s.burstCount * SPARKS_PER_BURST;
    if (n === 0 && this.sparks.count === 0) return;
    const d = this.sparks.reserve(n);
    if (this.sparkDirections.size > 4 * s.burstCount + 64) this.sparkDirections.clear();
    for (let k = 0; k < s.burstCount; ++k) {
      const at = s.bursts + BURST * k;
      const t = Math.min(v[at + 3] / v[at + 4], 1);
      const size = Math.max(v[at + 9], 0.3);
      const dir = this.sparkDirectionsOf(v[at + 10]);
      const reach = size * (0.3 + 1.2 * t);
      // Pieces fly out and fall back: a burst that lasts long (a capsule breaking) throws them high.
      const fall = v[at + 4] * v[at + 4] * 3 * t * t;
      const scale = size * 0.12 * (1 - t) + 0.01;
      for (let j = 0; j < SPARKS_PER_BURST; ++j) {
        const to = STRIDE * (k * SPARKS_PER_BURST + j);
        d.fill(0, to, to + 16);
        d[to] = d[to + 5] = d[to + 10] = scale;
        d[to + 12] = v[at] + reach * dir[3 * j];
        d[to + 13] = v[at + 1] + reach * dir[3 * j + 1] - fall;
        d[to + 14] = v[at + 2] + reach * dir[3 * j + 2];
        d[to + 15] = 1;
        d[to + COLOUR] = v[at + 5]; d[to + COLOUR + 1] = v[at + 6]; d[to + COLOUR + 2] = v[at + 7];
      }
    }
    this.sparks.changed(0, n);
    this.sparks.show(n);
  }

  // The directions a burst's sparks fly in, from its seed (the same for as long as it plays).
  sparkDirectionsOf(seed) {
    let d = this.sparkDirections.get(seed);
    if (d !== undefined) return d;
    d = new Float32Array(3 * SPARKS_PER_BURST);
    for (let j = 0; j < SPARKS_PER_BURST; ++j) {
      const h1 = fract(Math.sin(seed * 12.9898 + j * 78.233) * 43758.5453);
      const h2 = fract(Math.sin(seed * 39.3468 + j * 11.135) * 24634.6345);
      const theta = h1 * Math.PI * 2, phi = Math.acos(2 * h2 - 1);
      d[3 * j] = Math.sin(phi) * Math.cos(theta);
      d[3 * j + 1] = Math.abs(Math.cos(phi)) * 1.5;
      d[3 * j + 2] = Math.sin(phi) * Math.sin(theta);
    }
    this.sparkDirections.set(seed, d);
    return d;
  }

  // A "confetti" step among the frame's effects (the game's win) starts a shower in front of the
  // camera, which moves with it; each piece falls and turns on its own seed.
  drawConfetti(v, s, texts, dt) {
    for (let k = 0; k < s.effectCount; ++k)
      if (/(^|\n)\s*confetti\s*($|\n)/i.test(texts[v[s.effects + k]] ?? '')) {
        this.confettiAge = 0;
      }
    if (this.confettiAge > CONFETTI.seconds) { this.confetti.show(0); return; }
    this.confettiAge += dt;
    const t = this.confettiAge, n = CONFETTI.pieces;
    const confetti = this.confetti;
    confetti.reserve(n);
    for (let i = 0; i < n; ++i) {
      const h1 = fract(Math.sin(i * 12.9898) * 43758.5453), h2 = fract(Math.sin(i * 78.233) * 24634.6345);
      const h3 = fract(Math.sin(i * 39.425) * 17351.173);
      const speed = 6 + 6 * h2, angle = h1 * Math.PI * 2;
      // Thrown up and out, slowed by the air, then drifting down.
      const spread = (1 - Math.exp(-2 * t)) / 2;
      // In front of the camera, wherever it looks (the next level may start while it falls).
      this.a.set(Math.cos(angle) * speed * spread * 1.2, speed * spread * 1.6 - 1.6 * t - 0.5,
                 -7 + Math.sin(angle) * speed * spread).applyMatrix4(this.camera.matrixWorld);
      this.q.setFromAxisAngle(this.b.set(h1 - 0.5, h2 - 0.5, h3 - 0.5).normalize(), t * (4 + 6 * h3));
      this.m.compose(this.a, this.q, this.s.set(1, 1, 1));
      confetti.place(i, this.m.elements);
      confetti.colour(i, ...CONFETTI.rgb[i % CONFETTI.rgb.length]);
    }
    confetti.changed(0, n);
    confetti.show(n);
  }

  // Labels are HTML over the canvas, placed at their world point and sized by their distance.
  // They are drawn over the whole scene, so they give way to what stands in front of them: where
  // two would cover each other on the screen (a far capsule's number behind a near gate's value)
  // only the nearer one is shown, and a label that would cover the surface of a nearer label (a
  // gate's panel in front of the next gate's value) is hidden too. Every label is laid out once at
  // the largest size a label takes and then only moved and scaled by its transform: a transform
  // needs no layout, a font size would lay the text out again.
  drawLabels(v, s, texts) {
    if (this.labelsUnchanged(v, s, texts)) return;
    const cam = this.camera;
    const perPixel = cam.isPerspectiveCamera
      ? this.height / (2 * Math.tan((cam.fov * Math.PI) / 360))
      : this.height / (cam.top - cam.bottom);
    const largest = this.labelSize;
    const shown = this.shownLabels;
    // A label's point goes through the view and the projection in one product, with its depth
    // from the view's third row.
    const view = cam.matrixWorldInverse.elements;
    const p = this.viewProjection.elements;  // the frame's, from placeCamera
    this.label(s.labelCount - 1);
    let count = 0;
    let lastSurface = null;  // the entry of the last label taken with a surface
    for (let k = 0; k < s.labelCount; ++k) {
      const at = s.labels + LABEL * k;
      const el = this.labels[k];
      if (!this.labelsShown) { hide(el); continue; }
      const wx = v[at], wy = v[at + 1], wz = v[at + 2];
      const depth = -(view[2] * wx + view[6] * wy + view[10] * wz + view[14]);
      if (depth <= cam.near) { hide(el); continue; }
      // The frame's entry for the label: its surface is worked out first, since a surface stays in
      // front of what is behind it even where its own text is not shown. The texts of one surface
      // come one after another: the second finds the surface worked out already.
      const l = shown[count] ?? (shown[count] = labelEntry());
      l.at = at; l.el = el; l.depth = depth; l.culled = true;
      const known = lastSurface !== null && v[at + 10] === lastSurface.sx && v[at + 11] === lastSurface.sy &&
                    v[at + 12] === lastSurface.sz;
      const surface = known ? takeSurface(l, lastSurface) : this.surfaceOn(l, v, at + 10, p);
      const w = p[3] * wx + p[7] * wy + p[11] * wz + p[15];
      const ndcX = (p[0] * wx + p[4] * wy + p[8] * wz + p[12]) / w, ndcY = (p[1] * wx + p[5] * wy + p[9] * wz + p[13]) / w;
      const px = v[at + 3] * (cam.isPerspectiveCamera ? perPixel / depth : perPixel);
      // A text right in front of the camera would cover the screen: it stays readable, no larger.
      let size = Math.abs(ndcX) <= 1.2 && Math.abs(ndcY) <= 1.2 && px >= MIN_LABEL_PX ? Math.min(px, largest) : 0;
      const text = texts[v[at + 8]] ?? '';
      const last = el.last;
      if (size > 0) {
        // A text wider than its rectangle (a gate's name) is shrunk to it, as the game lays it out;
        // its width is estimated from its longest line, without a layout pass per label.
        if (last.measured !== text) { last.measured = text; last.chars = longestLine(text); last.lines = lineCount(text); }
        const widthPx = v[at + 9] * (cam.isPerspectiveCamera ? perPixel / depth : perPixel);
        if (widthPx > 0) size = Math.min(size, (LABEL_FILL * widthPx) / (CHAR_WIDTH * last.chars));
      }
      // Off the screen, too small to read, or under the page's top bar: not shown.
      const centre = ((1 - ndcY) / 2) * this.height;
      if (size < MIN_LABEL_PX || centre - size / 2 < this.topClear) {
        hide(el);
        // Its surface is kept, once.
        if (surface && !known) { ++count; lastSurface = l; }
        continue;
      }
      const x = Math.round(((ndcX + 1) / 2) * this.width), y = Math.round(centre);
      const halfW = (CHAR_WIDTH * last.chars * size) / 2, halfH = (last.lines * size) / 2;
      ++count;
      if (surface) lastSurface = l;
      l.text = text; l.size = size; l.x = x; l.y = y; l.culled = false;
      l.left = x - halfW; l.right = x + halfW; l.top = y - halfH; l.bottom = y + halfH;
    }
    sortByDepth(shown, count);
    for (let i = 0; i < count; ++i) {
      const l = shown[i];
      if (l.culled) continue;  // a surface only: its text is hidden already
      let covered = false;
      for (let j = 0; j < i && !covered; ++j) {
        const n = shown[j];
        covered = (!n.culled && Math.min(l.right, n.right) - Math.max(l.left, n.left) > 0 &&
                   Math.min(l.bottom, n.bottom) - Math.max(l.top, n.top) > 0) ||
                  (n.surface && l.depth - n.depth > SURFACE_DEPTH_MARGIN &&
                   !(l.surface && l.sx === n.sx && l.sy === n.sy && l.sz === n.sz) &&
                   Math.min(l.right, n.sRight) - Math.max(l.left, n.sLeft) > 0 &&
                   Math.min(l.bottom, n.sBottom) - Math.max(l.top, n.sTop) > 0);
      }
      if (covered) { l.culled = true; hide(l.el); continue; }
      // Only what changed is written: each write of a style costs the browser a style pass.
      const { el, text, at, x, y } = l;
      const last = el.last;
      if (last.text !== text) { el.textContent = text; last.text = text; }
      if (last.hidden) { el.style.display = ''; last.hidden = false; }
      if (!sameColour(last.colour, v, at + 4)) {
        el.style.color = rgba(v, at + 4);
        const c = last.colour ?? (last.colour = [0, 0, 0, 0]);
        c[0] = v[at + 4]; c[1] = v[at + 5]; c[2] = v[at + 6]; c[3] = v[at + 7];
      }
      // Whole pixels and steps of 1/64 in size: a label that changes less is not written again.
      // The page's style centres it on its point (its transform); its place and size are the
      // translation and scale before that, written apart: a moving label writes its place only.
      const scale = Math.round((l.size / largest) * 64) / 64;
      if (last.x !== x || last.y !== y) {
        el.style.translate = `${x}px ${y}px`;
        last.x = x; last.y = y;
      }
      if (last.scale !== scale) {
        el.style.scale = String(scale);
        last.scale = scale;
      }
    }
    for (let k = s.labelCount; k < this.labels.length; ++k) hide(this.labels[k]);
  }

  /**
   * The screen rectangle (pixels, y down) of the surface a label is on, from the view's centre and
   * half extents at `at` through the view-projection `p`, kept on the label's entry `l`: false when
   * it has none, or when the surface reaches behind the camera (its projection is not a box then).
   * The projection is linear before its division: the centre and the two half extents go through
   * it once, and each corner is their sum.
   */
  surfaceOn(l, v, at, p) {
    const cx = v[at], cy = v[at + 1], cz = v[at + 2];
    const rx = v[at + 3], ry = v[at + 4], rz = v[at + 5], ux = v[at + 6], uy = v[at + 7], uz = v[at + 8];
    l.surface = false;
    if (rx === 0 && ry === 0 && rz === 0 && ux === 0 && uy === 0 && uz === 0) return false;
    const near = this.camera.isPerspectiveCamera ? this.camera.near : -Infinity;
    const centreX = p[0] * cx + p[4] * cy + p[8] * cz + p[12], centreY = p[1] * cx + p[5] * cy + p[9] * cz + p[13];
    const centreW = p[3] * cx + p[7] * cy + p[11] * cz + p[15];
    const rightX = p[0] * rx + p[4] * ry + p[8] * rz, rightY = p[1] * rx + p[5] * ry + p[9] * rz, rightW = p[3] * rx + p[7] * ry + p[11] * rz;
    const upX = p[0] * ux + p[4] * uy + p[8] * uz, upY = p[1] * ux + p[5] * uy + p[9] * uz, upW = p[3] * ux + p[7] * uy + p[11] * uz;
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (let corner = 0; corner < 4; ++corner) {
      const a = corner & 1 ? 1 : -1, b = corner & 2 ? 1 : -1;
      const w = centreW + a * rightW + b * upW;
      if (w < near) return false;
      const sx = (((centreX + a * rightX + b * upX) / w + 1) / 2) * this.width;
      const sy = ((1 - (centreY + a * rightY + b * upY) / w) / 2) * this.height;
      left = Math.min(left, sx); right = Math.max(right, sx); top = Math.min(top, sy); bottom = Math.max(bottom, sy);
    }
    l.surface = true;
    l.sx = cx; l.sy = cy; l.sz = cz;
    l.sLeft = left; l.sRight = right; l.sTop = top; l.sBottom = bottom;
    return true;
  }

  // Whether the labels would be drawn as they were last frame: the same camera, labels and texts
  // on a screen of the same size (the finish's still camera; a panel over the world).
  labelsUnchanged(v, s, texts) {
    const from = s.camera, to = s.labels + LABEL * s.labelCount;
    const n = CAMERA + LABEL * s.labelCount;
    let last = this.lastLabels;
    const state = `${this.labelsShown}|${this.width}|${this.height}|${this.topClear}|${s.cameraPresent}`;
    const same = last !== undefined && last.length === n && this.lastLabelTexts === texts && this.lastLabelState === state;
    if (last === undefined || last.length !== n) last = this.lastLabels = new Float32Array(n);
    let differs = !same;
    for (let i = 0; i < CAMERA; ++i) if (last[i] !== v[from + i]) { last[i] = v[from + i]; differs = true; }
    for (let i = s.labels, j = CAMERA; i < to; ++i, ++j) if (last[j] !== v[i]) { last[j] = v[i]; differs = true; }
    this.lastLabelTexts = texts;
    this.lastLabelState = state;
    return !differs;
  }

  label(k) {
    while (this.labels.length <= k) {
      const el = document.createElement('div');
      el.className = 'label';
      el.last = { hidden: false };
      this.labelLayer.appendChild(el);
      this.labels.push(el);
    }
    return this.labels[k];
  }
}

// A frame's entry for a label, with every field it takes (entries of one shape keep the loops over
// them fast): the label, its text's screen box, and its surface's (see surfaceOn).
function labelEntry() {
  return {
    at: 0, el: null, text: '', size: 0, depth: 0, x: 0, y: 0, culled: true,
    left: 0, right: 0, top: 0, bottom: 0,
    surface: false, sx: 0, sy: 0, sz: 0, sLeft: 0, sRight: 0, sTop: 0, sBottom: 0,
  };
}

// Gives entry `l` the surface of entry `from` (another text on it); true.
function takeSurface(l, from) {
  l.surface = true;
  l.sx = from.sx; l.sy = from.sy; l.sz = from.sz;
  l.sLeft = from.sLeft; l.sRight = from.sRight; l.sTop = from.sTop; l.sBottom = from.sBottom;
  return true;
}

// Insertion sort of the first `n` labels, nearest first: a few labels, mostly in last frame's order.
function sortByDepth(list, n) {
  for (let i = 1; i < n; ++i) {
    const l = list[i];
    let j = i - 1;
    for (; j >= 0 && list[j].depth > l.depth; --j) list[j + 1] = list[j];
    list[j + 1] = l;
  }
}

function fract(x) { return x - Math.floor(x); }

function hide(el) {
  if (el.last.hidden) return;
  el.style.display = 'none';
  el.last.hidden = true;
}
const sameColour = (c, v, at) => c !== undefined && c[0] === v[at] && c[1] === v[at + 1] && c[2] === v[at + 2] && c[3] === v[at + 3];

// Coins that fly from (x, y) on the screen to the purse (the top bar's, or the interface's
// "MoneyText"; the top right corner without either), each a little later than the one before, and go.
const COINS_PER_BURST = 5;
// Read once (a layout read) and kept until the page is resized.
function purseOn(layer) {
  const purse = (document.querySelector('.topbar .purse .coin') ?? document.querySelector('.topbar .purse') ??
                 document.querySelector('[data-name="MoneyText"]'))?.getBoundingClientRect();
  const box = layer.getBoundingClientRect();
  if (!purse || !(purse.width > 0) || !(purse.height > 0)) return { x: box.width - 40, y: 40 };
  return { x: purse.left - box.left + purse.width / 2, y: purse.top - box.top + purse.height / 2 };
}

function flyCoins(layer, purse, x, y) {
  const tx = purse.x, ty = purse.y;
  for (let i = 0; i < COINS_PER_BURST; ++i) {
    const coin = document.createElement('div');
    coin.className = 'flying-coin';
    layer.appendChild(coin);
    const dx = (i - (COINS_PER_BURST - 1) / 2) * 18;
    const flight = coin.animate([
      { transform: `translate(${x}px, ${y}px) scale(0.6)`, opacity: 1 },
      { transform: `translate(${x + dx}px, ${y - 40}px) scale(1)`, opacity: 1, offset: 0.25 },
      { transform: `translate(${tx}px, ${ty}px) scale(0.7)`, opacity: 0.9 },
    ], { duration: 700, delay: i * 70, easing: 'ease-in', fill: 'backwards' });
    flight.onfinish = () => coin.remove();
    flight.oncancel = () => coin.remove();
  }
}

// The lane dashes of a stretch of road around the origin, placed once; the batch follows the camera
// in whole dash periods. Lit as the shapes are, their colour is brightened by `upLight` to show white.
function laneDashes(renderer, upLight) {
  const count = LANE_MARKS.length * (DASH.behind + DASH.ahead);
  const white = rgb(0xf4f4f0, 1 / upLight);
  const dashes = new Batch(renderer, renderer.shape(arrays(new BoxGeometry(DASH.width, 0.02, DASH.length))), Pass.solid);
  dashes.reserve(count);
  const m = new Matrix4();
  let i = 0;
  for (const x of LANE_MARKS)
    for (let k = -DASH.behind; k < DASH.ahead; ++k, ++i) {
      dashes.place(i, m.makeTranslation(x, 0, -k * DASH.period).elements);
      dashes.colour(i, ...white);
    }
  dashes.show(count);
  return dashes;
}

const CHAR_WIDTH = 0.62;  // of the font size: a bold sans-serif letter, on average
// A shrunk text fills this much of its rectangle, leaving a margin to the next one (two gates side by
// side have touching rectangles) and room for the estimate's error.
const LABEL_FILL = 0.84;
// A surface hides only the labels clearly behind it (world units of depth): two gates side by side
// stand at one depth, and neither hides the other's texts.
const SURFACE_DEPTH_MARGIN = 1;
function longestLine(text) {
  let most = 1, run = 0;
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\n') run = 0;
    else most = Math.max(most, ++run);
  }
  return most;
}

// A CSS colour, its alpha in steps of 1/64: a fading colour is written again every few frames.
export function rgba(v, at) {
  const c = (x) => Math.round(Math.min(Math.max(x, 0), 1) * 255);
  return `rgba(${c(v[at])},${c(v[at + 1])},${c(v[at + 2])},${(Math.round(Math.min(Math.max(v[at + 3], 0), 1) * 64) / 64).toFixed(3)})`;
}

function lineCount(text) {
  let lines = 1;
  for (let i = 0; i < text.length; ++i) if (text[i] === '\n') ++lines;
  return lines;
}
