// The view's float layout that this page reads (the game module writes it: apps/web/scene_view.hpp).
// The module sends its own with its version at start (M.layout()); checkLayout refuses any other.
export const VERSION = 4;
export const HEADER = 11;
export const CAMERA = 12;
export const BURST = 11;
export const LABEL = 19;  // a label's floats: its point, size, colour, text, width, then its surface's rectangle
export const UI = 30;
export const UI_ID = 29;  // an element's float: its id, the same while the graphic lives
export const CONTROL = 4;
export const TEXT_SEPARATOR = '\x1e';

export const Look = { Translucent: 1, Textured: 2 };
export const Primitive = { Box: 0, Sphere: 1, Cylinder: 2, Capsule: 3, Plane: 4, Quad: 5, FittedBox: 6 };
export const Pointer = { Hover: 0, Down: 1, Move: 2, Up: 3, Scroll: 4 };

/** Null when the module's layout (parsed M.layout()) is the one this page reads, else why not. */
export function checkLayout(module) {
  const page = {
    version: VERSION, header: HEADER, camera: CAMERA, burst: BURST, label: LABEL, ui: UI, control: CONTROL,
    textSeparator: TEXT_SEPARATOR, look: Look, primitive: Primitive, pointer: Pointer,
  };
  const differs = Object.keys(page).filter((k) => JSON.stringify(page[k]) !== JSON.stringify(module?.[k]));
  if (differs.length === 0) return null;
  return `This page reads view layout version ${VERSION}, but the game module sends version ${module?.version} ` +
         `(${differs.join(', ')} differ): build the page and the module together (./scripts/web.sh).`;
}

/**
 * Splits one frame's view into its sections (offsets into the array). Pass the last frame's
 * sections as `into` to reuse them: a frame then allocates nothing.
 */
export function sections(v, into) {
  const s = into ?? { buckets: [], lines: [] };
  s.cameraPresent = v[7] === 1; s.camera = HEADER;
  s.volume = v[9]; s.haptics = v[10];
  let at = HEADER + CAMERA;
  s.bucketCount = v[1];
  for (let b = 0; b < v[1]; ++b) {
    const n = v[at + 2];
    const bucket = s.buckets[b] ?? (s.buckets[b] = {});
    bucket.primitive = v[at]; bucket.look = v[at + 1]; bucket.count = n; bucket.matrices = at + 3;
    bucket.colors = at + 3 + 16 * n; bucket.offsets = at + 3 + 20 * n;
    at += 3 + 22 * n;
  }
  s.buckets.length = v[1];
  for (let l = 0; l < v[2]; ++l) {
    const n = v[at];
    const line = s.lines[l] ?? (s.lines[l] = {});
    line.at = at; line.count = n; line.points = at + 11;
    at += 11 + 3 * n;
  }
  s.lines.length = v[2];
  s.bursts = at; s.burstCount = v[3]; at += BURST * v[3];
  s.labels = at; s.labelCount = v[4]; at += LABEL * v[4];
  s.ui = at; s.uiCount = v[5]; at += UI * v[5];
  s.controls = at; s.controlCount = v[6]; at += CONTROL * v[6];
  s.effects = at; s.effectCount = v[8]; at += v[8];
  s.end = at;
  return s;
}
