// The amounts a saved bill carries. Nothing is rounded: the service and the print document
// receive the same doubles the screen computed from.
import type { BillTotals } from '../../money/billTotals';
import type { CartLine, DiscountMode, PaymentMode } from '../../money/cartLine';
import { lineValues } from '../../money/lineValues';
import { readNumber } from '../../money/readNumber';
import { tenderBalance } from '../../money/tender';

export interface BillDiscounts {
  tableDiscountMode: DiscountMode;
  /** The "Extra Discount" field as typed. */
  globalDiscount: unknown;
  globalDiscountType: DiscountMode;
}

export interface SaleItemAmounts {
  discountAmount: number;
  discountRs: number;
  /** GST of the line before the extra discount. */
  taxAmount: number;
  taxRate: number;
}

export interface SaleBillAmounts {
  globalDiscountAmt: number;
  globalDiscountValue: number;
  globalDiscountType: DiscountMode;
  tableDiscountMode: DiscountMode;
  /** Included GST after the extra discount. */
  taxAmount: number;
  grandTotal: number;
  tender: { cash: string; modes: PaymentMode[]; cashReturn: string; creditAmount: string };
}

export function saleItems<L extends CartLine>(cart: readonly L[], tableDiscountMode: DiscountMode): (L & SaleItemAmounts)[] {
  return cart.map((line) => {
    const values = lineValues(line, tableDiscountMode);
    return {
      ...line,
      discountAmount: values.discount,
      discountRs: values.discount,
      taxAmount: values.tax,
      taxRate: readNumber(line.taxRate),
    };
  });
}

/** A draft remembers how its discounts were entered, so that loading it shows them the same way. */
export function withDiscountMemory<L extends CartLine>(items: readonly L[], discounts: BillDiscounts): L[] {
  return items.map((item) => ({
    ...item,
    moduleData: {
      ...item.moduleData,
      _billingDiscountMode: discounts.tableDiscountMode,
      _billingDiscountValue: readNumber(item.discountValue),
      _billingGlobalDiscountType: discounts.globalDiscountType,
      _billingGlobalDiscountValue: readNumber(discounts.globalDiscount),
    },
  }));
}

export function saleBillAmounts(
  totals: BillTotals,
  discounts: BillDiscounts,
  cashTendered: string,
  paymentModes: PaymentMode[],
): SaleBillAmounts {
  return {
    globalDiscountAmt: totals.extraDisc,
    globalDiscountValue: readNumber(discounts.globalDiscount),
    globalDiscountType: discounts.globalDiscountType,
    tableDiscountMode: discounts.tableDiscountMode,
    taxAmount: totals.tax,
    grandTotal: totals.net,
    tender: { cash: cashTendered, modes: paymentModes, ...tenderBalance(totals.net, cashTendered, paymentModes) },
  };
}
