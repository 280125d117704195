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

/** Sizes the canvas's drawing buffer for `width` x `height` CSS pixels and makes its WebGL2 context. */
export function createContext(canvas, width, height) {
  const ratio = pixelRatio();
  canvas.width = Math.floor(width * ratio);  // sized first: the buffer is made once, at its size
  canvas.height = Math.floor(height * ratio);
  const gl = canvas.getContext('webgl2', contextAttributes());
  // The extensions the renderer enables as it starts, each a wait on the GPU process: asked for here,
  // while the page's script still arrives, the renderer finds them enabled.
  for (const name of RENDERER_EXTENSIONS) gl?.getExtension(name);
  return gl;
}

// What three.js's WebGLRenderer enables on every context it starts on (WebGLExtensions.init).
const RENDERER_EXTENSIONS = ['EXT_color_buffer_float', 'WEBGL_clip_cull_distance', 'OES_texture_float_linear',
  'EXT_color_buffer_half_float', 'WEBGL_multisampled_render_to_texture', 'WEBGL_render_shared_exponent'];
