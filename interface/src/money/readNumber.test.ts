import { describe, expect, it } from 'vitest';
import { leadingNumber, readNumber } from './readNumber';

describe('reading numbers', () => {
  it.each([
    [12.5, 12.5],
    ['12.5', 12.5],
    [' 7 ', 7],
    ['-3', -3],
    ['', 0],
    ['   ', 0],
    [undefined, 0],
    [null, 0],
    ['abc', 0],
    [Number.NaN, 0],
    [{}, 0],
  ])('a calculation reads %j as %s', (value, number) => {
    expect(readNumber(value)).toBe(number);
  });

  it.each([
    ['12.5', 12.5],
    ['7kg', 7],
    ['kg', 0],
    ['', 0],
    ['-2', -2],
    ['.5', 0.5],
    ['  3 pcs', 3],
    ['1e2', 100],
    ['1.2.3', 1.2],
    ['Infinity', 0],
    ['1e999', 0],
  ])('a grid cell typed %j stores %s', (text, number) => {
    expect(leadingNumber(text)).toBe(number);
  });
});
