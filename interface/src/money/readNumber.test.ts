import { describe, expect, it } from 'vitest';
import { isNumberInProgress, leadingNumber, namesNumber, readNumber } from './readNumber';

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

describe('a number cell while the cashier types', () => {
  it.each([
    ['', true, false],
    ['-', true, false],
    ['.', true, false],
    ['-1', true, true],
    ['2.', true, true],
    ['-.5', true, true],
    ['12.50', true, true],
    ['1-', false, false],
    ['1.2.3', false, false],
    ['7kg', false, false],
    ['1e3', false, false],
    ['--1', false, false],
  ])('%j may stand in the cell: %s, names a number: %s', (text, allowed, complete) => {
    expect(isNumberInProgress(text)).toBe(allowed);
    expect(namesNumber(text)).toBe(complete);
  });
});
