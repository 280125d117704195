// Saved progress: the engine keeps its store in /data; this keeps a copy of every file there in
// localStorage and puts it back at the next visit. Missing or full storage is shown, and the game
// goes on with its progress in memory (a failed copy is retried). Storage that can be read but not
// written (full) still gives back what was saved before.
const PREFIX = 'ravelio:';
const RETRY_MS = 5000;

export class Storage {
  constructor(show) {
    this.show = show;
    this.pending = new Map();
    this.retry = 0;
    try {
      this.ls = window.localStorage;
      this.ls.length;  // a blocked storage throws on its first use
    } catch (e) {
      this.ls = null;
      show('Progress cannot be saved in this browser (storage is not available). You can keep playing.');
      return;
    }
    try {
      const probe = PREFIX + 'probe';
      this.ls.setItem(probe, '1');
      this.ls.removeItem(probe);
    } catch (e) {
      // Full: what is there is read as usual, and every save is tried (and retried) all the same,
      // as space may come free.
      show('New progress cannot be saved: the browser\'s storage is full. Your saved progress is loaded; you can keep playing.');
    }
  }

  /** Writes the kept files into the module's file system before the game starts. */
  restore(FS, dir = '/data') {
    try { FS.mkdir(dir); } catch (e) { /* already there */ }
    if (!this.ls) return;
    for (let i = 0; i < this.ls.length; ++i) {
      const key = this.ls.key(i);
      if (!key || !key.startsWith(PREFIX + dir + '/')) continue;
      FS.writeFile(key.slice(PREFIX.length), this.ls.getItem(key) ?? '');
    }
  }

  /** Keeps files that the game made without a write of its own: a damaged store that the game
   *  could not read is kept aside by it, and kept here too, so that nothing is lost. */
  keepNew(FS, dir = '/data') {
    if (!this.ls) return;
    // What the game moved away is gone from the folder: the copy goes too, or the next visit would
    // bring it back.
    const keys = [];
    for (let i = 0; i < this.ls.length; ++i) keys.push(this.ls.key(i));
    for (const key of keys) {
      if (key && key.startsWith(PREFIX + dir + '/') && !FS.analyzePath(key.slice(PREFIX.length)).exists) this.ls.removeItem(key);
    }
    for (const name of FS.readdir(dir)) {
      const path = dir + '/' + name;
      if (name === '.' || name === '..' || name.endsWith('.tmp')) continue;
      if (this.ls.getItem(PREFIX + path) !== null) continue;
      this.save(path, FS.readFile(path, { encoding: 'utf8' }));
      if (name.includes('.corrupt-')) this.show('Saved progress could not be read: it is kept aside, and the game starts from the beginning.');
    }
  }

  /** Called after every write of the store. */
  save(path, text) {
    if (!this.ls) return;
    this.pending.set(path, text);
    this.flush();
  }

  flush() {
    for (const [path, text] of this.pending) {
      try {
        this.ls.setItem(PREFIX + path, text);
        this.pending.delete(path);
      } catch (e) {
        this.show('Progress could not be saved: the browser\'s storage is full. You can keep playing; saving is retried.');
        if (!this.retry) this.retry = setTimeout(() => { this.retry = 0; this.flush(); }, RETRY_MS);
        return;
      }
    }
  }
}
