// The page's own interface over the game's: a top bar (level, the run's progress, the purse with a
// coin), the first screen's hint, a settings sheet under the unfolded toggles (Reset with a
// confirmation, the run's recording), the stop of the wheel on a claim with the bonus counting into
// the purse, and the simulated rewarded ad. It reads the game's HUD texts and controls as the view
// gives them and presses the game's controls; it adds no rule of its own.
import { CONTROL, UI } from './layout.js';

const UiKind = { Text: 1 };
const States = { PreGame: 0 };
export const AD_SECONDS = 5;
const CLAIM_HOLD_FRAMES = 42;    // the stopped wheel is seen for 0.7 s before the claim goes through
const COUNT_FRAMES = 60;         // the purse counts a gain up over 1 s

function element(parent, tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  parent.appendChild(el);
  return el;
}

export class Interface {
  constructor(root, { press, download, adsAvailable }) {
    this.root = root;
    this.press = press;
    root.classList.toggle('no-ads', !adsAvailable);

    this.bar = element(root, 'div', 'topbar');
    this.level = element(this.bar, 'span', 'level', 'Level 1');
    const track = element(this.bar, 'div', 'progress');
    this.fill = element(track, 'i');
    const purse = element(this.bar, 'span', 'purse');
    element(purse, 'b', 'coin');
    this.money = element(purse, 'span', 'amount', '0');
    this.gain = element(root, 'div', 'gain');

    this.hint = element(root, 'div', 'hint');
    const hand = element(this.hint, 'div', 'swipe');
    element(hand, 'i', 'finger');
    element(this.hint, 'span', '', 'Drag to steer');
    this.dragged = false;

    this.sheet = element(root, 'div', 'sheet');
    this.resetButton = element(this.sheet, 'button', '', 'Restart level');
    this.replayButton = element(this.sheet, 'button', '', 'Save replay');
    this.resetButton.addEventListener('click', () => this.confirmReset());
    this.replayButton.addEventListener('click', () => download());

    this.dialog = element(root, 'div', 'dialog');
    const box = element(this.dialog, 'div', 'box');
    element(box, 'p', '', 'Restart this level? What it earned so far is lost.');
    const row = element(box, 'div', 'row');
    const yes = element(row, 'button', 'yes', 'Restart');
    const no = element(row, 'button', '', 'Cancel');
    yes.addEventListener('click', () => { this.dialog.classList.remove('shown'); if (this.resetControl >= 0) this.press(this.resetControl); });
    no.addEventListener('click', () => this.dialog.classList.remove('shown'));

    this.ad = element(root, 'div', 'ad');
    element(this.ad, 'div', 'sponsor', 'Advertisement');
    element(this.ad, 'div', 'pitch', 'Your ad here');
    this.adCount = element(this.ad, 'div', 'count');
    this.adClose = element(this.ad, 'button', 'close', '×');
    this.adClose.setAttribute('aria-label', 'Close the ad (no reward)');
    this.adClose.addEventListener('click', () => this.endAd(false));
    this.adShowing = null;  // { id, left (s) }

    this.shownMoney = null;
    this.targetMoney = 0;
    this.holdFrames = 0;
    this.held = -1;
    this.resetControl = -1;
    this.texts = { level: '', money: '' };
    this.last = {};
  }

  /** The first touch of the game hides the hint for good. */
  touched() { this.dragged = true; }

  /**
   * Called for a press of the game's control `control` named `name`: false to let it through,
   * true when the interface takes it (the claim waits for the wheel to be seen stopping).
   */
  takes(control, name) {
    if (name === 'ClaimButton' && this.holdFrames === 0) {
      this.holdFrames = CLAIM_HOLD_FRAMES;
      this.held = control;
      this.root.classList.add('claiming');
      return true;
    }
    return this.holdFrames > 0;  // nothing else goes through while the claim waits
  }

  /** Whether the game's frames wait (the claim's stop, an ad on the screen). */
  get waiting() { return this.holdFrames > 0 || this.adShowing !== null; }

  /** One game frame of waiting went by: the held claim goes through at the end. */
  waited() {
    if (this.holdFrames === 0) return;
    if (--this.holdFrames === 0) {
      this.root.classList.remove('claiming');
      this.press(this.held);
      this.held = -1;
    }
  }

  showAd(id) {
    this.adShowing = { id, left: AD_SECONDS };
    this.ad.classList.add('shown');
    this.adCount.textContent = `Reward in ${AD_SECONDS}`;
  }

  endAd(earned) {
    const ad = this.adShowing;
    if (!ad) return;
    this.adShowing = null;
    this.ad.classList.remove('shown');
    this.onAdFinished?.(ad.id, earned);
  }

  confirmReset() { this.dialog.classList.add('shown'); }

  // Reads what it shows from this frame's interface elements and draws it, writing only changes.
  draw(v, s, texts, names, dt, state, progress) {
    let level = this.texts.level, money = this.texts.money, open = false;
    let settingsTop = Infinity, lowest = -Infinity, left = 0, reset = -1;
    for (let k = 0; k < s.uiCount; ++k) {
      const at = s.ui + UI * k;
      const name = names[v[at + 27]];
      if (v[at] === UiKind.Text && name === 'LevelText') level = texts[v[at + 12]] ?? level;
      else if (v[at] === UiKind.Text && name === 'MoneyText') money = texts[v[at + 12]] ?? money;
      const control = v[at + 14];
      if (control < 0) continue;
      const controlName = names[v[s.controls + CONTROL * control + 3]];
      if (controlName === 'SettingsButton') settingsTop = v[at + 2];
      else if (controlName === 'ResetButton') reset = control;
      else if (v[s.controls + CONTROL * control] === 2 && v[at + 0] !== UiKind.Text) {
        lowest = Math.max(lowest, -v[at + 2]);
        left = v[at + 1];
      }
    }
    // Toggles fanned out below the settings button: the settings are open.
    open = lowest > -Infinity && settingsTop !== Infinity && -lowest < settingsTop - 10;
    this.resetControl = reset;
    this.setText(this.level, 'level', level);
    this.texts.level = level;
    this.texts.money = money;
    this.countMoney(parseInt(money, 10) || 0, dt);
    // In steps of 1/500, scaled rather than sized: a transform lays nothing out again.
    this.set('progress', Math.round(Math.min(Math.max(progress, 0), 1) * 500) / 500, (p) => { this.fill.style.transform = `scaleX(${p})`; });
    this.set('hint', state === States.PreGame && !this.dragged, (on) => this.hint.classList.toggle('shown', on));
    this.settingsOpen = open;
    this.set('sheet', open, (on) => { this.sheet.classList.toggle('shown', on); this.root.classList.toggle('settings-open', on); });
    if (open) this.set('sheetAt', `${left}|${-lowest}`, () => {
      this.sheet.style.left = `${left}px`;
      this.sheet.style.top = `${this.screenHeight - (-lowest) + 12}px`;
    });
    this.set('resetShown', reset >= 0, (on) => { this.resetButton.disabled = !on; });
    if (this.adShowing) {
      this.adShowing.left -= dt;
      const left = Math.ceil(this.adShowing.left);
      this.setText(this.adCount, 'adCount', left > 0 ? `Reward in ${left}` : 'Reward earned!');
      if (this.adShowing.left <= -0.5) this.endAd(true);
    }
  }

  // The purse shows gains counting up (coins arriving), spending at once.
  countMoney(target, dt) {
    if (this.shownMoney === null || target < this.shownMoney) {
      this.shownMoney = target;
    } else if (target > this.shownMoney) {
      if (target !== this.targetMoney) {
        this.step = Math.max(1, Math.ceil((target - this.shownMoney) / COUNT_FRAMES));
        this.setText(this.gain, 'gain', `+${target - this.shownMoney}`);
        this.gain.animate?.([{ opacity: 0, transform: 'translateY(24px)' }, { opacity: 1, transform: 'translateY(0)', offset: 0.25 },
                             { opacity: 1, transform: 'translateY(0)', offset: 0.8 }, { opacity: 0, transform: 'translateY(-8px)' }],
                            { duration: 1200 });
      }
      this.shownMoney = Math.min(target, this.shownMoney + this.step * Math.max(1, Math.round(dt * 60)));
    }
    this.targetMoney = target;
    this.setText(this.money, 'money', String(this.shownMoney));
  }

  set(key, value, write) {
    if (this.last[key] === value) return;
    this.last[key] = value;
    write(value);
  }

  setText(el, key, text) { this.set(key, text, (t) => { el.textContent = t; }); }
}
