// Level files in and out: the game's own levels (the module carries them under /assets/Levels, so the
// one-file export has them too), a file from the disk (chosen or dropped on the editor), and the
// saved file, written by the game's module byte for byte as `ravelio level save` writes it. A file
// with faults is not opened: its faults are shown, naming record and field, and the level being
// edited stays.
import { el } from './palette.js';

const LEVELS = '/assets/Levels';

export class Files {
  constructor(M, doc, { check, show, root }) {
    Object.assign(this, { M, doc, check, show, root });
    this.sheet = el(root, 'div', 'sheet');
    this.sheet.addEventListener('click', (e) => { if (e.target === this.sheet) this.close(); });
    this.input = el(root, 'input');
    this.input.type = 'file';
    this.input.accept = '.json,application/json';
    this.input.hidden = true;
    this.input.addEventListener('change', () => {
      const file = this.input.files?.[0];
      this.input.value = '';
      if (file) this.openFile(file);
    });
    root.addEventListener('dragover', (e) => { e.preventDefault(); root.classList.add('drop'); });
    root.addEventListener('dragleave', (e) => { if (e.target === root) root.classList.remove('drop'); });
    root.addEventListener('drop', (e) => {
      e.preventDefault();
      root.classList.remove('drop');
      const file = e.dataTransfer?.files?.[0];
      if (file) this.openFile(file);
    });
  }

  /** The game's level files, in the game's order (Level 0, Level 1, … Level 10). */
  shipped() {
    let names = [];
    try { names = this.M.FS.readdir(LEVELS).filter((n) => n.endsWith('.json')); } catch (e) { names = []; }
    const number = (n) => Number(/(\d+)/.exec(n)?.[1] ?? Infinity);
    return names.sort((a, b) => number(a) - number(b) || a.localeCompare(b));
  }

  choose() {
    this.sheet.replaceChildren();
    const box = el(this.sheet, 'div', 'box');
    el(box, 'h2', '', 'Open a level');
    const list = el(box, 'div', 'levels');
    for (const name of this.shipped()) {
      const b = el(list, 'button', '', name.replace(/\.json$/, ''));
      b.dataset.file = name;
      b.addEventListener('click', () => {
        this.close();
        this.openText(this.M.FS.readFile(`${LEVELS}/${name}`, { encoding: 'utf8' }), name);
      });
    }
    el(box, 'button', '', 'From a file on this device…').addEventListener('click', () => { this.close(); this.input.click(); });
    el(box, 'button', '', 'New empty level').addEventListener('click', () => {
      this.close();
      this.doc.replace({ levelObjects: [] }, 'level.json');
    });
    el(box, 'button', '', 'Cancel').addEventListener('click', () => this.close());
    this.sheet.classList.add('shown');
  }

  close() { this.sheet.classList.remove('shown'); }

  async openFile(file) {
    let text;
    try {
      text = await file.text();
    } catch (e) {
      this.show(`${file.name}: cannot be read (${e.message}); the level being edited stays.`);
      return false;
    }
    return this.openText(text, file.name);
  }

  /** Opens level file text named `name`; false (and a message) when it has faults. */
  openText(text, name) {
    const faults = [...this.check(text)];
    let root = null;
    if (!faults.length) {
      try { root = JSON.parse(text); } catch (e) { faults.push({ message: `not valid JSON: ${e.message}` }); }
    }
    if (faults.length) {
      const shown = faults.slice(0, 6).map((f) => f.text ?? f.message).join('\n');
      const more = faults.length > 6 ? `\n(and ${faults.length - 6} more)` : '';
      this.show(`${name} cannot be opened; the level being edited stays.\n${shown}${more}`);
      return false;
    }
    this.doc.replace(root, name);
    return true;
  }

  /** Saves the level as the game writes level files; false (and a message) when it has faults. */
  save() {
    const result = JSON.parse(this.M.editorSave(this.doc.text()));
    if (!result.ok) {
      this.show(`The level cannot be saved until its faults are mended:\n${(result.faults ?? []).map((f) => f.text ?? f.message).join('\n')}`);
      return false;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([result.text], { type: 'application/json' }));
    link.download = this.doc.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    this.show(`Saved ${this.doc.name}.`);
    return true;
  }
}
