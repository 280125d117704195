// The level being edited: the level file's own records (so that fields the editor does not know
// survive), a selection, and an undo history of whole snapshots (a level file is a few kilobytes).
// Every change is kept in localStorage at once, with its history: a reload brings back the level
// and its undo points.
const KEY = 'ravelio-editor:document';
const HISTORY = 100;        // undo points kept in the page
const STORED_HISTORY = 40;  // of which kept in localStorage
export const GRID = 0.5;

export const snap = (v, grid = GRID) => Math.round(v / grid) * grid + 0;  // + 0: no -0 in the file

/** The level file text of `root`, written as the game's level files are (4 spaces, one newline). */
export const levelText = (root) => JSON.stringify(root, null, 4) + '\n';

/** A fresh, empty level. */
export const emptyLevel = () => ({ levelObjects: [] });

/** A record's parameters as an object (empty text: none given). Throws on text that is no object. */
export function parameters(record) {
  const text = record.ParametersJSON ?? '';
  if (text.trim() === '') return {};
  const value = JSON.parse(text);
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error('not a JSON object');
  return value;
}

// A parameter's name reaches into a list with "name[i]".
const PATH = /^(.+)\[(\d+)\]$/;
export function parameterValue(values, name) {
  const m = PATH.exec(name);
  return m ? values[m[1]]?.[Number(m[2])] : values[name];
}
export function withParameter(values, name, value) {
  const out = structuredClone(values);
  const m = PATH.exec(name);
  if (!m) out[name] = value;
  else {
    const list = Array.isArray(out[m[1]]) ? out[m[1]] : [];
    list[Number(m[2])] = value;
    out[m[1]] = list;
  }
  return out;
}

export const position = (record) => record.RootTransfrom?.LocalPosition ?? [0, 0, 0];

export class LevelDocument {
  constructor(onChange, show) {
    this.onChange = onChange;
    this.show = show;
    this.root = emptyLevel();
    this.name = 'level.json';
    this.undoList = [];
    this.redoList = [];
    this.selected = -1;
    this.storageFailed = false;
  }

  get records() { return this.root.levelObjects; }
  text() { return levelText(this.root); }
  snapshot() { return JSON.stringify(this.root); }

  /** Brings back the level kept by an earlier visit; false when there is none. */
  restore() {
    let kept;
    try {
      kept = JSON.parse(localStorage.getItem(KEY) ?? 'null');
    } catch (e) {
      return false;
    }
    if (!kept || typeof kept.level !== 'string') return false;
    try {
      this.root = JSON.parse(kept.level);
    } catch (e) {
      return false;
    }
    this.name = kept.name || this.name;
    this.undoList = Array.isArray(kept.undo) ? kept.undo : [];
    this.redoList = Array.isArray(kept.redo) ? kept.redo : [];
    this.selected = Number.isInteger(kept.selected) && kept.selected < this.records.length ? kept.selected : -1;
    return true;
  }

  /** Replaces the level (an opened file); the old one stays an undo point. */
  replace(root, name) {
    this.push(this.snapshot());
    this.root = root;
    this.name = name;
    this.selected = -1;
    this.changed();
  }

  /** Applies `edit(root)` as one undoable change. */
  change(edit) {
    const before = this.snapshot();
    edit(this.root);
    this.commit(before);
  }

  /** Ends a change made in place since `before` (a snapshot): a drag's many moves are one undo step. */
  commit(before) {
    if (before === this.snapshot()) return;
    this.push(before);
    this.changed();
  }

  push(before) {
    this.undoList.push(before);
    if (this.undoList.length > HISTORY) this.undoList.shift();
    this.redoList = [];
  }

  undo() { this.travel(this.undoList, this.redoList); }
  redo() { this.travel(this.redoList, this.undoList); }
  travel(from, to) {
    if (!from.length) return;
    to.push(this.snapshot());
    this.root = JSON.parse(from.pop());
    if (this.selected >= this.records.length) this.selected = this.records.length - 1;
    this.changed();
  }

  select(index) {
    this.selected = index;
    this.keep();
    this.onChange('selection');
  }

  changed() {
    this.keep();
    this.onChange('level');
  }

  // Kept after every change; a full storage says so once and the editing goes on.
  keep() {
    const kept = JSON.stringify({
      level: this.snapshot(), name: this.name, selected: this.selected,
      undo: this.undoList.slice(-STORED_HISTORY), redo: this.redoList.slice(-STORED_HISTORY),
    });
    try {
      localStorage.setItem(KEY, kept);
      this.storageFailed = false;
    } catch (e) {
      if (!this.storageFailed) this.show('The level cannot be kept in this browser\'s storage (full or blocked): save it to a file.');
      this.storageFailed = true;
    }
  }
}
