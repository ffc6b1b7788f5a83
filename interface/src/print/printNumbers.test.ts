import { describe, expect, it } from 'vitest';
import { moneyText, numberText, plainNumberText, quantityText } from './printNumbers';

describe('number text', () => {
  it.each<[unknown, number | undefined, string]>([
    [0, undefined, '0.00'],
    [12.5, undefined, '12.50'],
    [999.999, undefined, '1,000.00'],
    [1234567.891, undefined, '12,34,567.89'],
    [10000000, undefined, '1,00,00,000.00'],
    [123456789012, undefined, '1,23,45,67,89,012.00'],
    // Rounded on the shortest decimal form, not on the binary value just below the half.
    [1.005, undefined, '1.01'],
    [2.675, undefined, '2.68'],
    [-2.675, undefined, '-2.68'],
    [0.125, undefined, '0.13'],
    [-1234.5, undefined, '-1,234.50'],
    [-0.004, undefined, '0.00'],
    [1.5e-7, 7, '0.0000002'],
    [1e21, undefined, '1,00,00,00,00,00,00,00,00,00,000.00'],
    [1234.5678, 0, '1,235'],
    [2.5, 0, '3'],
    [1.23456, 3, '1.235'],
    [undefined, undefined, '0.00'],
    [null, 1, '0.0'],
    ['1500.5', undefined, '1,500.50'],
    [Number.NaN, undefined, '0.00'],
  ])('%s with %s decimals is %s', (value, decimals, text) => {
    expect(numberText(value, decimals)).toBe(text);
  });
});

describe('money text', () => {
  it.each<[unknown, string]>([
    [1234567.89, '₹12,34,567.89'],
    [-500, '₹-500.00'],
    [1.005, '₹1.01'],
    [undefined, '₹0.00'],
  ])('%s is %s', (value, text) => {
    expect(moneyText(value)).toBe(text);
  });
});

describe('plain number text', () => {
  it.each<[unknown, string]>([
    [2, '2'],
    [1.5, '1.5'],
    [-1, '-1'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1e-7, '0.0000001'],
    [-0, '0'],
    [undefined, '0'],
  ])('%s is %s', (value, text) => {
    expect(plainNumberText(value)).toBe(text);
  });
});

describe('quantity text', () => {
  it.each<[unknown, string]>([
    [2, '2'],
    [1.1 + 2.2, '3.3'],
    [0.125, '0.125'],
    [1.0005, '1.001'],
    [9999.999, '9999.999'],
    [2.5, '2.5'],
    [-1.5, '-1.5'],
    [0.0004, '0'],
    [-0.0004, '0'],
  ])('%s is %s', (value, text) => {
    expect(quantityText(value)).toBe(text);
  });
});
