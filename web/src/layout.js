// The view's float layout, as the engine writes it (apps/web/scene_view.hpp).
export const HEADER = 11;
export const CAMERA = 12;
export const BURST = 11;
export const LABEL = 10;
export const UI = 29;
export const CONTROL = 4;
export const TEXT_SEPARATOR = '\x1e';

export const Look = { Translucent: 1, Textured: 2 };
export const Primitive = { Box: 0, Sphere: 1, Cylinder: 2, Capsule: 3, Plane: 4, Quad: 5, FittedBox: 6 };

/** Splits one frame's view into its sections (offsets into the array). */
export function sections(v) {
  const s = {
    buckets: [], lines: [],
    cameraPresent: v[7] === 1, camera: HEADER,
    volume: v[9], haptics: v[10],
  };
  let at = HEADER + CAMERA;
  for (let b = 0; b < v[1]; ++b) {
    const n = v[at + 2];
    s.buckets.push({ primitive: v[at], look: v[at + 1], count: n, matrices: at + 3,
                     colors: at + 3 + 16 * n, offsets: at + 3 + 20 * n });
    at += 3 + 22 * n;
  }
  for (let l = 0; l < v[2]; ++l) {
    const n = v[at];
    s.lines.push({ at, count: n, points: at + 11 });
    at += 11 + 3 * n;
  }
  s.bursts = at; s.burstCount = v[3]; at += BURST * v[3];
  s.labels = at; s.labelCount = v[4]; at += LABEL * v[4];
  s.ui = at; s.uiCount = v[5]; at += UI * v[5];
  s.controls = at; s.controlCount = v[6]; at += CONTROL * v[6];
  s.effects = at; s.effectCount = v[8]; at += v[8];
  s.end = at;
  return s;
}
