import { describe, expect, it } from 'vitest';
import type { PaymentMode } from './cartLine';
import { prefilledCash, tenderBalance } from './tender';

const upi = (amount: string): PaymentMode => ({ id: 1767225600000, mode: 'UPI', amount });

describe('tender balance', () => {
  it.each<[string, number, string, PaymentMode[], string, string]>([
    ['cash above the net', 1800, '2000', [], '200.00', '0.00'],
    ['cash and UPI below the net', 1800, '1000', [upi('500')], '0.00', '300.00'],
    ['paid exactly', 1800, '1300', [upi('500')], '0.00', '0.00'],
    ['nothing typed yet', 1800, '', [upi('')], '0.00', '1800.00'],
    ['unrounded net', (90 * 1800) / 1890, '100', [], '14.29', '0.00'],
    ['empty bill', 0, '', [], '0.00', '0.00'],
  ])('%s', (_case, net, cash, modes, cashReturn, creditAmount) => {
    expect(tenderBalance(net, cash, modes)).toEqual({ cashReturn, creditAmount });
  });
});

describe('cash pre-fill', () => {
  it.each<[string, number, number, string, string]>([
    ['all cash follows the net', 1800, 0, '2000', '1800.00'],
    ['unrounded net as amount text', 1800.004, 0, '', '1800.00'],
    ['a payment mode leaves the cash alone', 1800, 1, '1000', '1000'],
    ['a zero net empties the cash', 0, 0, '1890.00', ''],
    ['a zero net empties the cash even with a payment mode', 0, 1, '500', ''],
  ])('%s', (_case, net, modeCount, cash, expected) => {
    expect(prefilledCash(net, modeCount, cash)).toBe(expected);
  });
});
