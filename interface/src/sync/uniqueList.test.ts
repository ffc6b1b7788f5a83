import { describe, expect, it } from 'vitest';
import { mergeListMaps, uniqueList } from './uniqueList';

describe('unique list', () => {
  it.each([
    ['first occurrence wins, in order of the lists', [['Alpha'], ['Beta', 'Alpha', 'Gamma']], ['Alpha', 'Beta', 'Gamma']],
    ['surrounding blanks are trimmed before comparing', [[' Alpha ', 'Alpha', '\tBeta']], ['Alpha', 'Beta']],
    ['case makes two values', [['alpha', 'Alpha', 'ALPHA']], ['alpha', 'Alpha', 'ALPHA']],
    ['empty and blank values are dropped', [['', '   ', 'x', null, undefined]], ['x']],
    ['numbers become their text and meet equal texts', [[6109, '6109', 0]], ['6109', '0']],
    ['what is not a list counts as empty', [undefined, 'pcs', { 0: 'a' }, ['kg']], ['kg']],
  ])('%s', (_case, lists, expected) => {
    expect(uniqueList(...lists)).toEqual(expected);
  });

  it('merges maps key by key in map order, keeping every key of any map', () => {
    expect(mergeListMaps(
      { fabric: ['Silk', 'Cotton'], batchNo: [] },
      null,
      { fabric: ['Cotton ', 'Linen'], schedule: ['H'] },
    )).toEqual({ fabric: ['Silk', 'Cotton', 'Linen'], batchNo: [], schedule: ['H'] });
  });

  it('takes a key named like an object internal as any other key', () => {
    const merged = mergeListMaps(JSON.parse('{"__proto__": ["x"], "constructor": ["y"]}'));
    expect(Object.getPrototypeOf(merged)).toBe(Object.prototype);
    expect(Object.entries(merged)).toEqual([['__proto__', ['x']], ['constructor', ['y']]]);
  });
});
