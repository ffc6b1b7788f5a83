// What the customer hands over against the net payable.
import { amountText } from './amountText';
import { readNumber } from './readNumber';

export interface TenderBalance {
  /** Change to hand back. */
  cashReturn: string;
  /** Amount left unpaid. */
  creditAmount: string;
}

export function tenderBalance(net: number, cashTendered: unknown, paymentModes: readonly { amount: unknown }[]): TenderBalance {
  const paid = paymentModes.reduce((sum, mode) => sum + readNumber(mode.amount), readNumber(cashTendered));
  const difference = net - paid;
  return {
    cashReturn: difference < 0 ? amountText(-difference) : '0.00',
    creditAmount: difference > 0 ? amountText(difference) : '0.00',
  };
}

/**
 * The cash text after the net or the number of payment modes changed. Only a bill paid all in
 * cash follows the net; once a payment mode is added the cashier keeps control of the cash.
 */
export function prefilledCash(net: number, paymentModeCount: number, cashTendered: string): string {
  if (net === 0) return '';
  if (paymentModeCount === 0 && net > 0) return amountText(net);
  return cashTendered;
}
