// The 3D view's own WebGL2 renderer, made for what the view draws: batches of instances of a few
// shapes, each instance with its placement, colour and stripe offset in one interleaved buffer.
// One shader program draws everything (lit or flat, opaque, glass or glowing), so a frame sets the
// camera once and then each batch costs a vertex array, a draw call and the upload of the instances
// that changed. A general-purpose renderer spent about 100 us a frame walking its scene, checking
// materials and setting uniforms for the same ten draws, and 25 ms at the start making itself.

// Floats per instance: a 4x4 placement, an RGB colour and a stripe offset (x, y, on).
export const STRIDE = 22;
export const COLOUR = 16, OFFSET = 19;

// How a batch is drawn. `lit`: shaded by the lights, else its colour as it is; `blend`: none,
// 'normal' (glass: over what is behind, writing no depth) or 'add' (glow); `cull`: back faces are
// not drawn (closed shapes; glass and paper show both sides).
export const Pass = {
  solid: { lit: 1, opacity: 1, blend: null, cull: true },
  glass: { lit: 1, opacity: 0.45, blend: 'normal', cull: false },
  paper: { lit: 0, opacity: 1, blend: null, cull: false },
  glow: (opacity) => ({ lit: 0, opacity, blend: 'add', cull: true }),
};

const VERTEX = `#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 m0;
layout(location = 3) in vec4 m1;
layout(location = 4) in vec4 m2;
layout(location = 5) in vec4 m3;
layout(location = 6) in vec3 colour;
layout(location = 7) in vec3 offset;
uniform mat4 viewProjection;
uniform vec4 viewDepth;  // the view matrix's third row: a point's depth is minus its product with it
uniform vec3 shift;      // added to every instance's place (the ground and the lane marks follow the camera)
out vec3 vColour;
out vec3 vNormal;
out float vDepth;
out float vStripe;
out float vStriped;
void main() {
  mat4 m = mat4(m0, m1, m2, m3);
  vec4 world = m * vec4(position, 1.0);
  world.xyz += shift;
  // The normal of a scaled shape: divided by the scales' squares before the turn.
  mat3 r = mat3(m);
  vNormal = r * (normal / vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2])));
  vColour = colour;
  vStripe = (position.z + 0.5 + offset.y + offset.x) * 4.0;
  vStriped = offset.z;
  vDepth = -dot(viewDepth, world);
  gl_Position = viewProjection * world;
}`;

const FRAGMENT = `#version 300 es
precision highp float;
in vec3 vColour;
in vec3 vNormal;
in float vDepth;
in float vStripe;
in float vStriped;
uniform vec3 sky;        // the sky light's colour times its strength, from above
uniform vec3 ground;     // and from below
uniform vec3 sun;        // the sun's colour times its strength
uniform vec3 sunward;    // towards the sun
uniform vec3 fogColour;
uniform vec2 fog;        // where the fog starts and where it is whole, in depth
uniform float lit;
uniform float opacity;
out vec4 colour;
void main() {
  vec3 n = normalize(vNormal) * (gl_FrontFacing ? 1.0 : -1.0);
  // Diffuse light from the sky (blended from below to above) and the sun, over pi.
  vec3 light = (mix(ground, sky, 0.5 * n.y + 0.5) + sun * max(dot(n, sunward), 0.0)) * 0.3183098862;
  vec3 c = vColour * mix(1.0, mix(0.7, 1.0, step(0.5, fract(vStripe))), vStriped);
  c *= mix(vec3(1.0), light, lit);
  colour = vec4(mix(c, fogColour, smoothstep(fog.x, fog.y, vDepth)), opacity);
}`;

/** A colour given as 0xRRGGBB, as red, green and blue from 0 to 1 (times `scale`). */
export const rgb = (hex, scale = 1) => [((hex >> 16) & 255) / 255 * scale, ((hex >> 8) & 255) / 255 * scale, (hex & 255) / 255 * scale];

export class Renderer {
  /** `light`: { sky, ground, skyStrength, sun, sunStrength, sunward: [x, y, z] }; `fog`: { colour, near, far }. */
  constructor(gl, { background, light, fog }) {
    this.gl = gl;
    this.background = rgb(background);
    this.light = light; this.fog = fog;
    this.programs = 1;
    this.shapes = [];  // what is on the GPU, kept to be made again after a lost context
    this.start();
    // A phone may take the context away (the page in the background, a GPU reset). Asking to get it
    // back, and making everything again when it comes: the batches send their instances up again.
    const canvas = gl.canvas;
    canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
    canvas.addEventListener('webglcontextrestored', () => {
      this.start();
      for (const shape of this.shapes) this.upload(shape);
      this.generation++;
    });
    this.generation = 0;  // counts the contexts drawn on: a batch of an older one makes its buffer again
  }

  start() {
    this.program = this.compile();
    this.setUp = false;
    this.state = {
      blend: undefined, cull: undefined, depthWrite: undefined, lit: undefined, opacity: undefined, shift: [NaN, NaN, NaN],
      vao: null, width: 0, height: 0,
    };
  }

  // Starts compiling and linking the program; the GPU process does it while the page goes on, and
  // its first use waits for it.
  compile() {
    const gl = this.gl;
    const program = gl.createProgram();
    this.shaders = [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, FRAGMENT]].map(([kind, text]) => {
      const shader = gl.createShader(kind);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
      return shader;
    });
    gl.linkProgram(program);
    return program;
  }

  // At the program's first use: a failed link is an error with the compiler's words; the uniforms'
  // places are read, and those that never change are set.
  // The context is this renderer's alone: what never changes is set once.
  use() {
    if (this.setUp) return;
    const gl = this.gl, p = this.program;
    gl.useProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS) && !gl.isContextLost()) {
      const log = [gl.getProgramInfoLog(p), ...this.shaders.map((s) => gl.getShaderInfoLog(s))].filter(Boolean).join('\n');
      throw new Error(`the 3D view's shader program did not link: ${log}`);
    }
    for (const s of this.shaders) gl.deleteShader(s);
    const at = (name) => gl.getUniformLocation(p, name);
    this.u = { viewProjection: at('viewProjection'), viewDepth: at('viewDepth'), shift: at('shift'), lit: at('lit'), opacity: at('opacity') };
    const { light, fog } = this;
    gl.uniform3fv(at('sky'), rgb(light.sky, light.skyStrength));
    gl.uniform3fv(at('ground'), rgb(light.ground, light.skyStrength));
    gl.uniform3fv(at('sun'), rgb(light.sun, light.sunStrength));
    const [x, y, z] = light.sunward, length = Math.hypot(x, y, z);
    gl.uniform3f(at('sunward'), x / length, y / length, z / length);
    gl.uniform3fv(at('fogColour'), rgb(fog.colour));
    gl.uniform2f(at('fog'), fog.near, fog.far);
    gl.clearColor(this.background[0], this.background[1], this.background[2], 1);
    gl.enable(gl.DEPTH_TEST);
    this.setUp = true;
  }

  /** A shape's vertices and faces on the GPU, from a geometry's position, normal and index arrays. */
  shape(arrays) {
    const shape = { arrays, count: arrays.index.length };
    this.upload(shape);
    this.shapes.push(shape);
    return shape;
  }

  upload(shape) {
    const gl = this.gl, { position, normal, index } = shape.arrays;
    const buffer = (target, data) => {
      const b = gl.createBuffer();
      gl.bindBuffer(target, b);
      gl.bufferData(target, data, gl.STATIC_DRAW);
      return b;
    };
    gl.bindVertexArray(null);
    this.state.vao = null;
    shape.position = buffer(gl.ARRAY_BUFFER, position);
    shape.normal = buffer(gl.ARRAY_BUFFER, normal);
    shape.index = buffer(gl.ELEMENT_ARRAY_BUFFER, index);
    shape.indexType = index instanceof Uint32Array ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT;
  }

  /**
   * Draws one frame: clears to the background and draws each batch with instances, in the order
   * given (opaque ones first, then glass, then glow). `viewProjection` and `view`: the camera's
   * matrices (16 numbers each, column-major).
   */
  draw(batches, viewProjection, view, width, height) {
    const gl = this.gl;
    this.use();
    const s = this.state;
    if (s.width !== width || s.height !== height) { gl.viewport(0, 0, width, height); s.width = width; s.height = height; }
    this.depthWrite(true);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.uniformMatrix4fv(this.u.viewProjection, false, viewProjection);
    gl.uniform4f(this.u.viewDepth, view[2], view[6], view[10], view[14]);
    for (const batch of batches) if (batch.count > 0) this.drawBatch(batch);
  }

  drawBatch(batch) {
    const gl = this.gl, s = this.state, pass = batch.pass;
    batch.upload(gl);
    if (s.vao !== batch.vao) { gl.bindVertexArray(batch.vao); s.vao = batch.vao; }
    if (s.cull !== pass.cull) { if (pass.cull) gl.enable(gl.CULL_FACE); else gl.disable(gl.CULL_FACE); s.cull = pass.cull; }
    if (s.blend !== pass.blend) {
      if (pass.blend === null) gl.disable(gl.BLEND);
      else {
        gl.enable(gl.BLEND);
        if (pass.blend === 'add') gl.blendFunc(gl.SRC_ALPHA, gl.ONE);
        else gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      }
      s.blend = pass.blend;
    }
    this.depthWrite(pass.blend === null);
    if (s.lit !== pass.lit) { gl.uniform1f(this.u.lit, pass.lit); s.lit = pass.lit; }
    if (s.opacity !== pass.opacity) { gl.uniform1f(this.u.opacity, pass.opacity); s.opacity = pass.opacity; }
    const shift = batch.shift, last = s.shift;
    if (last[0] !== shift[0] || last[1] !== shift[1] || last[2] !== shift[2]) {
      gl.uniform3f(this.u.shift, shift[0], shift[1], shift[2]);
      last[0] = shift[0]; last[1] = shift[1]; last[2] = shift[2];
    }
    const shape = batch.shape;
    gl.drawElementsInstanced(gl.TRIANGLES, shape.count, shape.indexType, 0, batch.count);
  }

  depthWrite(on) {
    if (this.state.depthWrite === on) return;
    this.gl.depthMask(on);
    this.state.depthWrite = on;
  }
}

/**
 * Instances of one shape, drawn in one pass. `data` holds STRIDE floats per instance; a caller
 * writes them and marks what it wrote (`changed`), and only that goes up before the next draw.
 */
export class Batch {
  constructor(renderer, shape, pass) {
    this.renderer = renderer; this.shape = shape; this.pass = pass;
    this.capacity = 0; this.count = 0; this.data = new Float32Array(0);
    this.vao = null; this.buffer = null; this.generation = -1;
    this.shift = [0, 0, 0];
    this.dirtyLo = Infinity; this.dirtyHi = 0; this.runs = [];  // spans [lo, hi) of instances to upload
    this.striped = false;  // whether new instances have their stripes on
  }

  /** Room for `n` instances; a batch that grows keeps what it holds. Returns its data. */
  reserve(n) {
    if (n <= this.capacity) return this.data;
    const capacity = Math.max(16, 2 ** Math.ceil(Math.log2(n)));
    const data = new Float32Array(capacity * STRIDE);
    data.set(this.data);
    if (this.striped) for (let i = this.capacity; i < capacity; ++i) data[i * STRIDE + OFFSET + 2] = 1;
    this.data = data;
    this.capacity = capacity;
    this.grown = true;  // the whole buffer goes up again
    return data;
  }

  /** Marks instances [lo, hi) for upload. Spans closer than `gap` instances go up as one. */
  changed(lo, hi, gap = 8) {
    if (hi <= lo) return;
    const runs = this.runs;
    const last = runs.length - 2;
    if (last >= 0 && lo - runs[last + 1] < gap && lo >= runs[last]) runs[last + 1] = Math.max(runs[last + 1], hi);
    else runs.push(lo, hi);
  }

  upload(gl) {
    if (this.vao === null || this.grown || this.generation !== this.renderer.generation) this.make(gl);
    const runs = this.runs;
    if (runs.length === 0) return;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    for (let i = 0; i < runs.length; i += 2) {
      const lo = runs[i], hi = Math.min(runs[i + 1], this.capacity);
      if (hi > lo) gl.bufferSubData(gl.ARRAY_BUFFER, lo * STRIDE * 4, this.data, lo * STRIDE, (hi - lo) * STRIDE);
    }
    runs.length = 0;
  }

  // The batch's instance buffer at its capacity, holding all it has, and its vertex array.
  make(gl) {
    this.grown = false;
    this.runs.length = 0;
    // A lost context's buffers are gone with it.
    if (this.generation === this.renderer.generation) {
      if (this.buffer) gl.deleteBuffer(this.buffer);
      if (this.vao) gl.deleteVertexArray(this.vao);
    }
    this.generation = this.renderer.generation;
    this.renderer.state.vao = null;
    this.buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, this.data, gl.DYNAMIC_DRAW);
    this.vao = gl.createVertexArray();
    gl.bindVertexArray(this.vao);
    const shape = this.shape;
    gl.bindBuffer(gl.ARRAY_BUFFER, shape.position);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, shape.normal);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 0, 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
    const bytes = STRIDE * 4;
    for (let k = 0; k < 4; ++k) this.instanced(gl, 2 + k, 4, bytes, 16 * k);
    this.instanced(gl, 6, 3, bytes, 4 * COLOUR);
    this.instanced(gl, 7, 3, bytes, 4 * OFFSET);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, shape.index);
    gl.bindVertexArray(null);
  }

  instanced(gl, location, size, stride, offset) {
    gl.enableVertexAttribArray(location);
    gl.vertexAttribPointer(location, size, gl.FLOAT, false, stride, offset);
    gl.vertexAttribDivisor(location, 1);
  }

  /** Writes instance `i`'s placement (16 floats, column-major, from `m` at `from`). */
  place(i, m, from = 0) {
    const d = this.data, to = i * STRIDE;
    for (let j = 0; j < 16; ++j) d[to + j] = m[from + j];
  }

  /** Writes instance `i`'s colour. */
  colour(i, r, g, b) {
    const d = this.data, to = i * STRIDE + COLOUR;
    d[to] = r; d[to + 1] = g; d[to + 2] = b;
  }

  /** Draws the first `n` instances. */
  show(n) { this.count = n; }
}

