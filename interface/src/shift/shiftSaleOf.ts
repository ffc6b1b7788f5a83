// A final sale as the shift's report counts it, read from the sale's print document: the lines'
// GST is what the bill printed (CGST and SGST, or IGST, by its place of supply), and the
// payments are what settled it, cash counted net of the change handed back.
import { toPaise } from '../money/decimalRounding';
import { gstBreakup } from '../money/gstSplit';
import { readNumber } from '../money/readNumber';
import { textOf } from '../print/printItem';
import type { PrintDocument } from '../print/printDocument';
import { noAmounts, type AmountsByMode, type ShiftPaymentMode, type ShiftSale } from './shiftRecords';

// The bill's payment modes as the report groups them: a wallet paid through UPI is UPI. An
// exchange's credit note settles its part of the new bill with goods taken back, not money: its
// credit note counts among the returns, and only the money paid on top is a payment.
const MODE_GROUPS: Record<string, ShiftPaymentMode | null> = { card: 'card', upi: 'upi', paytm: 'upi', 'credit note': null };

function paymentsOf(document: PrintDocument): AmountsByMode {
  const { tender } = document;
  const payments = noAmounts();
  payments.cash = toPaise(readNumber(tender.cashTendered)) - toPaise(readNumber(tender.cashReturn));
  for (const mode of tender.paymentModes) {
    const group = MODE_GROUPS[textOf(mode.mode).trim().toLowerCase()];
    if (group === null) continue;
    payments[group ?? 'card'] += toPaise(readNumber(mode.amount));
  }
  payments.credit = toPaise(readNumber(tender.creditAmount));
  return payments;
}

export function shiftSaleOf(document: PrintDocument, soldAt: string): ShiftSale {
  const { items, meta, totals } = document;
  const breakup = gstBreakup(items.map((item) => ({ amount: item.amount, taxRate: item.taxRate, hsn: item.hsn })), meta.interState);
  const gross = items.reduce((sum, item) => sum + toPaise(item.rate * item.qty), 0);
  const net = toPaise(totals.netTotal);
  return {
    invoiceNumber: meta.invoiceNumber,
    createdAt: soldAt,
    gross,
    // Line discounts, the extra discount and any part of the net the lines leave unexplained:
    // gross less discount is always what the customer owed.
    discount: gross - net,
    net,
    lines: breakup.lines.map(({ taxable, cgst, sgst, igst }, index) => ({ taxRate: items[index].taxRate, taxable, cgst, sgst, igst })),
    payments: paymentsOf(document),
  };
}
