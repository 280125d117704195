// Feedback players' steps, as the page can play them: "haptic <strength>" vibrates (when the game's
// vibration is on and the browser can), "shake ..." shakes the view, "sound <name>" plays a short
// tone at the game's master volume. Other steps are left alone.
const PULSE_MS = { light: 10, soft: 12, medium: 25, rigid: 35, heavy: 50 };

export class Effects {
  constructor(game) {
    this.game = game;
    this.audio = null;
    // Browsers allow sound and vibration only after the player has touched the page.
    this.touched = false;
    const wake = () => {
      this.touched = true;
      try { this.audio ??= new AudioContext(); } catch { this.audio = null; }
    };
    window.addEventListener('pointerdown', wake, { capture: true, passive: true });
  }

  play(v, s, texts) {
    for (let k = 0; k < s.effectCount; ++k) {
      for (const step of (texts[v[s.effects + k]] ?? '').split('\n')) {
        const [kind, what = ''] = step.trim().toLowerCase().split(/\s+/);
        if (kind === 'haptic') this.vibrate(what, s.haptics);
        else if (kind === 'shake') this.shake();
        else if (kind === 'sound') this.tone(what, s.volume);
      }
    }
  }

  vibrate(strength, amplitude) {
    if (!this.touched || amplitude <= 0 || !navigator.vibrate) return;
    navigator.vibrate(Math.max(1, Math.round((PULSE_MS[strength] ?? 20) * amplitude)));
  }

  shake() {
    this.game.animate?.([{ transform: 'translate(calc(-50% + 0px), 0)' }, { transform: 'translate(calc(-50% - 6px), 3px)' },
                         { transform: 'translate(calc(-50% + 5px), -2px)' }, { transform: 'translate(calc(-50% + 0px), 0)' }],
                        { duration: 220 });
  }

  tone(name, volume) {
    if (!this.touched || !this.audio || volume <= 0) return;
    const t = this.audio.currentTime;
    const osc = this.audio.createOscillator(), gain = this.audio.createGain();
    let h = 0;
    for (const ch of name) h = (h * 31 + ch.charCodeAt(0)) % 997;
    osc.frequency.value = 440 + (h % 12) * 55;  // one pitch per sound name
    gain.gain.setValueAtTime(0.15 * volume, t);
    gain.gain.exponentialRampToValueAtTime(0.001, t + 0.15);
    osc.connect(gain).connect(this.audio.destination);
    osc.start(t);
    osc.stop(t + 0.16);
  }
}
