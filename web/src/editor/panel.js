// The side panel: the selected object's place on the track and its parameters. A new value is tried
// on a copy of the level with the game's own check first: one that the check faults (out of the
// game's limits) is refused, its message naming the field shown, and the object keeps its value.
import { levelText, parameters, parameterValue, position, snap, withParameter } from './level_document.js';
import { el } from './palette.js';
import { setPosition } from './track_view.js';

export class Panel {
  constructor(root, doc, { items, check, duplicate, remove }) {
    this.root = root;
    this.doc = doc;
    this.items = items;
    this.check = check;  // level text -> faults
    this.actions = { duplicate, remove };
    this.shownFor = null;
  }

  /** Redraws the panel for the selection; `force` also when the same object stays selected. */
  draw(force = true) {
    const index = this.doc.selected;
    const record = this.doc.records[index];
    const key = record ? index : null;
    if (!force && key === this.shownFor) { this.refreshPosition(); return; }
    this.shownFor = key;
    this.root.replaceChildren();
    this.root.classList.toggle('shown', !!record);
    if (!record) return;
    const item = this.items.get(record.Object);
    const head = el(this.root, 'div', 'head');
    el(head, 'h2', '', item?.label ?? record.Object);
    const close = el(head, 'button', 'close', '×');
    close.title = 'Close (Esc)';
    // On the finger's lift as well as on a click: a touch that follows a drag on the track does not
    // always become a click.
    const deselect = () => this.doc.select(-1);
    close.addEventListener('pointerup', deselect);
    close.addEventListener('click', deselect);
    el(this.root, 'div', 'template', `${record.Object} · object ${index + 1} of ${this.doc.records.length}`);
    this.fault = el(this.root, 'div', 'fault');
    this.fault.setAttribute('role', 'alert');

    const p = position(record);
    this.x = this.field('x (across)', 'number', p[0], (v) => this.move(v, null), { step: 0.5 });
    this.z = this.field('z (along)', 'number', p[2], (v) => this.move(null, v), { step: 0.5 });
    this.field('Active', 'bool', record.ActiveSelf !== false, (on) => this.edit((root) => { root.levelObjects[index].ActiveSelf = on; }));

    let given = {};
    try { given = parameters(record); } catch (e) { this.say(`ParametersJSON: ${e.message}`); }
    const params = inRecordOrder(item);
    if (params.length) el(this.root, 'h3', '', 'Parameters');
    for (const param of params) {
      if (param.type === 'list') {  // one input for each number of the list
        for (let k = 0; k < (param.length ?? param.default?.length ?? 0); ++k) {
          const name = `${param.name}[${k}]`;
          const current = parameterValue(given, name) ?? param.default?.[k];
          this.field(name, 'float', current, (v) => this.setParameter({ name }, v), param);
        }
        continue;
      }
      const current = parameterValue(given, param.name) ?? param.default;
      this.field(param.name, param.type, current, (v) => this.setParameter(param, v), param);
    }
    const row = el(this.root, 'div', 'row');
    el(row, 'button', '', 'Duplicate').addEventListener('click', () => this.actions.duplicate());
    el(row, 'button', 'danger', 'Delete').addEventListener('click', () => this.actions.remove());
  }

  refreshPosition() {
    const record = this.doc.records[this.doc.selected];
    if (!record || !this.x) return;
    const p = position(record);
    this.x.value = p[0];
    this.z.value = p[2];
  }

  say(text) {
    this.fault.textContent = text;
    this.fault.classList.toggle('shown', !!text);
  }

  // One labelled input; `commit(value)` returns false to put the shown value back.
  field(name, type, value, commit, { min, max, above, notZero, when, step, choices } = {}) {
    const label = el(this.root, 'label', 'field');
    label.dataset.field = name;
    el(label, 'span', 'name', name);
    let input;
    if (type === 'bool') {
      input = el(label, 'input');
      input.type = 'checkbox';
      input.checked = !!value;
      input.addEventListener('change', () => { if (commit(input.checked) === false) input.checked = !!value; });
      return input;
    }
    if (type === 'enum' && Array.isArray(choices)) {
      input = el(label, 'select');
      choices.forEach((choice, k) => {
        const option = el(input, 'option', '', typeof choice === 'object' ? `${choice.name ?? choice.label}` : `${choice}`);
        option.value = typeof choice === 'object' ? choice.value : k;
      });
      input.value = value;
      input.addEventListener('change', () => { if (commit(Number(input.value)) === false) input.value = value; });
      return input;
    }
    input = el(label, 'input');
    input.type = 'number';
    input.inputMode = 'decimal';
    input.step = step ?? (type === 'int' ? 1 : 'any');
    if (min !== undefined && min !== null) input.dataset.min = min;
    if (max !== undefined && max !== null) input.dataset.max = max;
    input.value = value ?? '';
    const hint = [limits(min, max, above), notZero ? 'not 0' : '', when ? `when ${when}` : ''].filter(Boolean).join(', ');
    if (hint) el(label, 'small', '', hint);
    input.addEventListener('change', () => {
      const v = Number(input.value);
      if (input.value.trim() === '' || !Number.isFinite(v) || (type === 'int' && !Number.isInteger(v))) {
        this.say(`${name}: "${input.value}" is not ${type === 'int' ? 'a whole number' : 'a number'}`);
        input.value = value;
        return;
      }
      if (commit(v) === false) input.value = value;
      else value = v;
    });
    input.addEventListener('keydown', (e) => e.stopPropagation());  // typing is no shortcut
    return input;
  }

  move(x, z) {
    const record = this.doc.records[this.doc.selected];
    const p = position(record);
    this.doc.change(() => setPosition(record, x === null ? p[0] : snap(x), z === null ? p[2] : snap(z)));
    this.refreshPosition();
    return true;
  }

  setParameter(param, value) {
    const index = this.doc.selected;
    return this.edit((root) => {
      const record = root.levelObjects[index];
      const given = (() => { try { return parameters(record); } catch (e) { return {}; } })();
      record.ParametersJSON = JSON.stringify(withParameter(given, param.name, value), null, 4);
    });
  }

  // Tries `apply(root)` on a copy: kept when the game's check finds no new fault in the object.
  edit(apply) {
    const index = this.doc.selected;
    const candidate = structuredClone(this.doc.root);
    apply(candidate);
    const key = (f) => `${f.record}|${f.field}|${f.message}`;
    const before = new Set(this.check(levelText(this.doc.root)).map(key));
    const added = this.check(levelText(candidate)).filter((f) => !before.has(key(f)));
    const own = added.filter((f) => f.record === index || f.record === -1);
    if (own.length) {
      this.say(own.map((f) => f.text ?? f.message).join('\n'));
      return false;
    }
    this.say('');
    this.doc.change((root) => apply(root));
    return true;
  }
}

// The limits of a number as the panel shows them beside its input.
function limits(min, max, above) {
  const has = (v) => v !== undefined && v !== null;
  const parts = [];
  if (has(above)) parts.push(`above ${above}`);
  else if (has(min)) parts.push(`from ${min}`);
  if (has(max)) parts.push(`up to ${max}`);
  return parts.join(' ');
}

// The parameters in the order of the object's own record (its fresh record's ParametersJSON), as the
// game's files list them.
function inRecordOrder(item) {
  const params = item?.parameters ?? [];
  let order = [];
  try { order = Object.keys(parameters(item.record)); } catch (e) { order = []; }
  const at = (p) => { const k = order.indexOf(p.name); return k < 0 ? order.length : k; };
  return [...params].sort((a, b) => at(a) - at(b));
}
