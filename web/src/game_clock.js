// The game's clock in the page: the game always advances in frames of 1/60 s, as on the command
// line, whatever the display's rate: several per drawn frame on a slow display, none on a fast one,
// and at most MAX_STEPS to catch up (a tab back from the background resumes where it was).
const STEP_MS = 1000 / 60;
const STEP_TOLERANCE_MS = 1;  // a display's jitter is no missed frame
const MAX_STEPS = 4;

export class GameClock {
  constructor() { this.owed = 0; }

  /** The game frames owed after `ms` more of the display's time. */
  advance(ms) {
    this.owed += Math.min(Math.max(ms, 0), 250);
    let n = Math.floor((this.owed + STEP_TOLERANCE_MS) / STEP_MS);
    this.owed -= n * STEP_MS;
    if (n > MAX_STEPS) { n = MAX_STEPS; this.owed = 0; }
    return n;
  }
}

/** Plays n frames of 1/60 s on the module M, the pointer's events of the time spread over them.
 *  While the interface waits (a claimed wheel seen stopping, an ad), the game's frames wait too. */
export function playFrames(M, ui, input, n) {
  let waited = 0;
  for (; waited < n && ui.waiting; ++waited) ui.waited();
  const m = n - waited;
  for (let i = 0; i < m; ++i) {
    input.feed(i, m);
    M.tick();
  }
  input.done(m);
  if (n > 0) M.buildView();
}
