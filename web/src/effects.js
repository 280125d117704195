// Feedback players' steps, as the page plays them: "sound <voice>" plays a synthesised voice at the
// game's master volume (0 when the Sound setting is off), "haptic <strength>" vibrates for a pulse of
// that strength scaled by the game's haptics amplitude (0 when Vibration is off), "shake" shakes the
// view. Other steps are left alone.
import { Sound } from './sound.js';

const PULSE_MS = { light: 10, soft: 12, medium: 25, rigid: 35, heavy: 50 };
const MIN_PULSE_GAP_MS = 60;  // pulses closer than this blur into one buzz

export class Effects {
  constructor(game) {
    this.game = game;
    this.sound = new Sound();
    this.vibrations = 0;  // pulses asked of the browser (the browser test reads it)
    this.lastPulse = -Infinity;
    // Browsers allow sound and vibration only after the player has touched the page.
    this.touched = false;
    const wake = () => {
      this.touched = true;
      this.sound.wake();
    };
    window.addEventListener('pointerdown', wake, { capture: true, passive: true });
  }

  get sounds() { return this.sound.started; }

  play(v, s, texts) {
    for (let k = 0; k < s.effectCount; ++k) {
      const steps = texts[v[s.effects + k]];
      if (!steps) continue;
      for (const step of steps.split('\n')) {
        const [kind, what = ''] = step.trim().toLowerCase().split(/\s+/);
        if (kind === 'haptic') this.vibrate(what, s.haptics);
        else if (kind === 'shake') this.shake();
        else if (kind === 'sound' && this.touched) this.sound.play(what, s.volume);
      }
    }
  }

  vibrate(strength, amplitude) {
    if (!this.touched || !(amplitude > 0) || !navigator.vibrate) return;
    const now = performance.now();
    if (now - this.lastPulse < MIN_PULSE_GAP_MS) return;
    this.lastPulse = now;
    this.vibrations++;
    navigator.vibrate(Math.max(1, Math.round((PULSE_MS[strength] ?? 20) * amplitude)));
  }

  shake() {
    this.game.animate?.([{ transform: 'translate(calc(-50% + 0px), 0)' }, { transform: 'translate(calc(-50% - 6px), 3px)' },
                         { transform: 'translate(calc(-50% + 5px), -2px)' }, { transform: 'translate(calc(-50% + 0px), 0)' }],
                        { duration: 220 });
  }
}
