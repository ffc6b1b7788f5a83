import { describe, expect, it } from 'vitest';
import { billTotals } from './billTotals';
import { exchangeDifference } from './exchangeDifference';
import { cartLine } from './testCartLine';

describe('the difference of an exchange', () => {
  it.each([
    // invoice net, credit → adjusted, to pay, to refund
    ['dearer new goods: the customer pays the rest', 1598, 899, 899, 699, 0],
    ['cheaper new goods: the rest of the credit goes back', 499, 899, 499, 0, 400],
    ['even swap', 899, 899, 899, 0, 0],
    ['paise on both sides', 1234.56, 1000.07, 1000.07, 234.49, 0],
    ['a half paisa of the net rounds as printed', 100.005, 50.5, 50.5, 49.51, 0],
    ['a credit with float dust', 0.1 + 0.2, 0.3, 0.3, 0, 0],
    ['nothing to pay on the new bill', 0, 250.75, 0, 0, 250.75],
  ])('%s', (_case, net, credit, adjusted, toPay, toRefund) => {
    const difference = exchangeDifference(net, credit);
    expect(difference).toMatchObject({ adjusted, toPay, toRefund });
    // Each side adds up in paise: what settles the invoice and what is paid make the invoice,
    // what settles it and what goes back make the credit.
    expect(Math.round(difference.adjusted * 100) + Math.round(difference.toPay * 100)).toBe(Math.round(difference.invoiceTotal * 100));
    expect(Math.round(difference.adjusted * 100) + Math.round(difference.toRefund * 100)).toBe(Math.round(difference.credit * 100));
  });

  it('sets a credit against a bill with an extra discount at its printed net', () => {
    // Two shirts at 1,049 less 10 % extra: the net is 1,888.20; a returned pair of socks credits 99.
    const cart = [cartLine({ rate: 1049, qty: 2, taxRate: 12 })];
    const net = billTotals(cart, 'amount', 10, 'percent').net;
    expect(exchangeDifference(net, 99)).toEqual({ invoiceTotal: 1888.2, credit: 99, adjusted: 99, toPay: 1789.2, toRefund: 0 });
  });
});
