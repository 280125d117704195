// The game's sounds, synthesised with Web Audio: no sound files. Each voice is a few oscillator or
// noise notes with short envelopes; a voice played again within its gap is skipped, so a beam that
// hits every frame does not turn into a drone.

const NOTE_GAP_S = 0.045;

// A note: [start s, length s, wave, from Hz, to Hz, gain]; wave 'noise' is filtered white noise.
const VOICES = {
  zap:   [[0, 0.06, 'square', 1400, 500, 0.05]],
  gate:  [[0, 0.09, 'triangle', 520, 980, 0.22]],
  burst: [[0, 0.22, 'noise', 1800, 300, 0.35], [0, 0.12, 'sine', 180, 60, 0.3]],
  coin:  [[0, 0.06, 'square', 988, 988, 0.08], [0.06, 0.16, 'square', 1319, 1319, 0.08]],
  buy:   [[0, 0.09, 'triangle', 523, 523, 0.25], [0.08, 0.09, 'triangle', 659, 659, 0.25],
          [0.16, 0.22, 'triangle', 784, 784, 0.25]],
  tick:  [[0, 0.025, 'square', 1800, 1200, 0.06]],
  start: [[0, 0.1, 'triangle', 440, 440, 0.2], [0.1, 0.18, 'triangle', 660, 660, 0.2]],
  win:   [[0, 0.12, 'triangle', 523, 523, 0.25], [0.12, 0.12, 'triangle', 659, 659, 0.25],
          [0.24, 0.12, 'triangle', 784, 784, 0.25], [0.36, 0.4, 'triangle', 1047, 1047, 0.28]],
  lose:  [[0, 0.2, 'sawtooth', 330, 300, 0.12], [0.2, 0.45, 'sawtooth', 262, 180, 0.12]],
  stop:  [[0, 0.18, 'sine', 150, 70, 0.4]],
};

export class Sound {
  constructor() {
    this.context = null;
    this.noise = null;
    this.last = new Map();
    this.started = 0;  // voices started since the page opened (the browser test reads it)
  }

  /** Call from a touch: browsers start audio only after one. */
  wake() {
    if (this.context) { if (this.context.state === 'suspended') this.context.resume(); return; }
    try { this.context = new AudioContext(); } catch { this.context = null; }
  }

  /** Plays the voice `name` at `volume` (0..1); unknown voices and volume 0 play nothing. */
  play(name, volume) {
    const notes = VOICES[name];
    const ctx = this.context;
    if (!notes || !ctx || !(volume > 0)) return false;
    const now = ctx.currentTime;
    if (now - (this.last.get(name) ?? -1) < NOTE_GAP_S) return false;
    this.last.set(name, now);
    const out = ctx.createGain();
    out.gain.value = Math.min(volume, 1);
    out.connect(ctx.destination);
    for (const [at, length, wave, from, to, gain] of notes) this.note(out, now + at, length, wave, from, to, gain);
    this.started++;
    return true;
  }

  note(out, t, length, wave, from, to, gain) {
    const ctx = this.context;
    const env = ctx.createGain();
    env.gain.setValueAtTime(0.0001, t);
    env.gain.exponentialRampToValueAtTime(gain, t + 0.008);
    env.gain.exponentialRampToValueAtTime(0.0001, t + length);
    env.connect(out);
    let source;
    if (wave === 'noise') {
      source = ctx.createBufferSource();
      source.buffer = this.noiseBuffer();
      const filter = ctx.createBiquadFilter();
      filter.type = 'lowpass';
      filter.frequency.setValueAtTime(from, t);
      filter.frequency.exponentialRampToValueAtTime(to, t + length);
      source.connect(filter).connect(env);
    } else {
      source = ctx.createOscillator();
      source.type = wave;
      source.frequency.setValueAtTime(from, t);
      if (to !== from) source.frequency.exponentialRampToValueAtTime(to, t + length);
      source.connect(env);
    }
    source.start(t);
    source.stop(t + length + 0.02);
  }

  noiseBuffer() {
    if (this.noise) return this.noise;
    const ctx = this.context;
    this.noise = ctx.createBuffer(1, Math.floor(ctx.sampleRate * 0.3), ctx.sampleRate);
    const data = this.noise.getChannelData(0);
    let seed = 1;
    for (let i = 0; i < data.length; ++i) {  // a fixed noise: the same burst every time
      seed = (seed * 16807) % 2147483647;
      data[i] = (seed / 2147483647) * 2 - 1;
    }
    return this.noise;
  }
}
