// How each level object is drawn from above: a shape in its colour over its footprint and a short
// text of its values (a gate's amount, a stack's stone, a strip's multiplier), so that a designer
// reads the level without opening each object.
import { parameters, parameterValue } from './level_document.js';

const STONE_COLOURS = ['#9aa4ad', '#6fbf73', '#4f8fe0', '#a46be0', '#e0b13c', '#e0574f'];
const signed = (v) => (v > 0 ? `+${v}` : `${v}`);

function values(record) {
  try { return parameters(record); } catch (e) { return {}; }
}

// The value of `name`: the record's own, else the palette's default.
function valueOf(item, given, name) {
  const v = parameterValue(given, name);
  if (v !== undefined) return v;
  return item?.parameters?.find((p) => p.name === name)?.default;
}

/** { shape, fill, stroke, text } for the record `record` of palette item `item` (may be unknown). */
export function look(record, item) {
  const template = record.Object ?? '';
  const given = values(record);
  const v = (name) => valueOf(item, given, name);
  const group = item?.group ?? '';
  const faded = record.ActiveSelf === false;
  let out;
  if (/HandEvolve/i.test(template)) {
    out = { shape: 'gate', fill: '#8e5be8', text: 'Hand ↑' };
  } else if (/Gate/i.test(template)) {
    const type = v('Type');
    const amount = type === 1 ? v('Range') : type === 2 ? null : v('FireRate');
    const kind = type === 1 ? 'range' : type === 2 ? 'shots' : 'rate';
    const good = amount === null || amount === undefined || amount >= 0;
    out = { shape: 'gate', fill: good ? '#34b85a' : '#e0463c',
            text: `${amount === null || amount === undefined ? '' : signed(amount) + ' '}${kind}${v('isLock') ? ' 🔒' : ''}${v('canMove') ? ' ↔' : ''}` };
  } else if (/Battery/i.test(template)) {
    out = { shape: 'box', fill: '#f2c230', text: `Station ${v('slotID') ?? ''}`.trim() };
  } else if (/Stone/i.test(template)) {
    const type = Number(v('stoneType') ?? 0);
    const name = item?.parameters?.find((p) => p.name === 'stoneType')?.choices?.[type] ?? type;
    out = { shape: 'round', fill: STONE_COLOURS[type] ?? '#9aa4ad', text: `${name}` };
  } else if (/Speed/i.test(template)) {
    const m = Number(v('Multiplier') ?? 1);
    out = { shape: 'strip', fill: m > 0 ? '#3ca7e0' : '#f08a24', text: `×${m}` };
  } else if (/Money/i.test(template)) {
    out = { shape: 'round', fill: '#ffc51a', text: '$' };
  } else if (/Obstacle/i.test(template) || /obstacle/i.test(group)) {
    out = { shape: /Saw/i.test(template) ? 'saw' : /Thorn/i.test(template) ? 'spikes' : 'round', fill: '#c0392b',
            text: item?.label ?? template.replace(/^Templates\//, '') };
  } else if (/FinishLine/i.test(template)) {
    out = { shape: 'checker', fill: '#fff', text: 'Finish' };
  } else if (/Finish/i.test(template)) {
    out = { shape: 'rows', fill: '#7b8794', text: 'Finish rows' };
  } else if (/Pillar/i.test(template)) {
    out = { shape: 'box', fill: '#b7c0c8', text: '' };
  } else {
    out = { shape: 'box', fill: '#9aa4ad', text: item?.label ?? template.replace(/^Templates\//, '') };
  }
  return { ...out, faded, known: !!item };
}
