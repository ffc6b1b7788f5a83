import { describe, expect, it } from 'vitest';
import { discountPercentNote, paymentRows, positiveAmountText, ratePercentText, reversalText, taxRateNote } from './printCells';

describe('cell texts', () => {
  it.each([
    [1234.5, '1,234.50'],
    [0.004, '0.00'],
    [0, '-'],
    [-90, '-'],
  ])('an amount of %s prints as %s', (value, text) => {
    expect(positiveAmountText(value)).toBe(text);
  });

  it.each([
    [12.5, '(13%)', '(12.5%)'],
    [10, '(10%)', '(10%)'],
    [0.4, '(0%)', '(0.4%)'],
    [0, null, null],
  ])('a percentage of %s notes the discount as %s and the tax rate as %s', (value, discount, tax) => {
    expect(discountPercentNote(value)).toBe(discount);
    expect(taxRateNote(value)).toBe(tax);
  });

  it('writes rates as plain numbers', () => {
    expect([0, 2.5, 18].map(ratePercentText)).toEqual(['0%', '2.5%', '18%']);
  });

  it.each([
    [0, null],
    [0.01, null],
    [-0.009, null],
    [5, '+ ₹5.00'],
    [-5, '- ₹5.00'],
    [1234.567, '+ ₹1,234.57'],
  ])('an unexplained %s of the saved net reads %s', (adjustment, text) => {
    expect(reversalText(adjustment)).toBe(text);
  });
});

describe('payment rows', () => {
  const tender = { cashTendered: '', paymentModes: [], cashReturn: '0.00', creditAmount: '0.00' };

  it.each([
    ['nothing typed', {}, []],
    ['a typed 0 as cash', { cashTendered: '0' }, ['Cash Paid: ₹0.00']],
    ['blank cash', { cashTendered: '  ' }, []],
    ['cash with change', { cashTendered: '2000', cashReturn: '820.00' }, ['Cash Paid: ₹2,000.00', 'Change Due: ₹820.00 (change)']],
    [
      'modes in the order entered, then what is owed',
      { paymentModes: [{ mode: 'UPI', amount: '1000' }, { mode: 'Card', amount: '' }], creditAmount: '180.00' },
      ['UPI: ₹1,000.00', 'Card: ₹0.00', 'Balance Due: ₹180.00 (due)'],
    ],
  ])('%s', (_case, fields, rows) => {
    const shown = paymentRows({ ...tender, ...fields }).map((row) => `${row.label} ${row.value}${row.emphasis ? ` (${row.emphasis})` : ''}`);
    expect(shown).toEqual(rows);
  });
});
