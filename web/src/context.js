// The game's WebGL context and drawing size, shared by the early start (boot.js) and the 3D view.
// The early start makes the context while the page's script is still arriving; the view then
// draws on it with the same attributes it would have asked for itself.

/** Device pixels per CSS pixel of the drawing buffer: sharp on phones, capped where it costs most. */
export const pixelRatio = () => Math.min(window.devicePixelRatio || 1, 2);

/** The context attributes the view draws with (an antialiased buffer only below two device pixels a pixel). */
export const contextAttributes = () => ({
  alpha: true, depth: true, stencil: false, antialias: window.devicePixelRatio < 2, premultipliedAlpha: true,
  preserveDrawingBuffer: false, powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false,
});

/**
 * Sizes the canvas's drawing buffer for `width` x `height` CSS pixels. Setting a canvas's size,
 * even to the one it has, makes its drawing buffer again: only a new size is set.
 */
export function sizeCanvas(canvas, width, height) {
  const ratio = pixelRatio();
  const w = Math.floor(width * ratio), h = Math.floor(height * ratio);
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
}

/** Sizes the canvas's drawing buffer for `width` x `height` CSS pixels and makes its WebGL2 context. */
export function createContext(canvas, width, height) {
  sizeCanvas(canvas, width, height);  // sized first: the buffer is made once, at its size
  return canvas.getContext('webgl2', contextAttributes());
}
