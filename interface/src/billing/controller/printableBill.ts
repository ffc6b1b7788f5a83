// The bill handed to the print dialog after a final save: what the cashier saw when the save
// was pressed, under the number the bill was saved with.
import type { PrintableBill } from '../../print/printDocument';
import { shortDate } from '../../print/printDates';
import { WALK_IN_CUSTOMER } from '../../cache/localDraftMapping';
import type { BillTotals } from '../../money/billTotals';
import type { CartLine, DiscountMode, PaymentMode } from '../../money/cartLine';
import type { InvoiceType } from '../save/salePayload';
import type { TenderBalance } from '../../money/tender';

export interface SavedBillOnScreen extends TenderBalance {
  invoiceType: InvoiceType;
  customerGstin: string;
  customerNameInput: string;
  mobileNo: string;
  cart: readonly CartLine[];
  totals: BillTotals;
  cashTendered: string;
  paymentModes: readonly PaymentMode[];
  tableDiscountMode: DiscountMode;
}

export interface PrintableSale extends PrintableBill {
  invoiceNumber: string;
  invoiceType: InvoiceType;
  customerGstin: string;
  customerName: string;
  customerPhone: string;
  date: string;
  items: CartLine[];
  totals: BillTotals;
  tender: { cashTendered: string; paymentModes: PaymentMode[]; cashReturn: string; creditAmount: string };
  tableDiscountMode: DiscountMode;
}

/** Copies, so that the next bill's edits never reach a print still being shown. */
export function printableBill(bill: SavedBillOnScreen, invoiceNumber: string, savedAt: Date): PrintableSale {
  return {
    invoiceNumber,
    invoiceType: bill.invoiceType,
    customerGstin: bill.customerGstin,
    customerName: bill.customerNameInput.trim() ? bill.customerNameInput : WALK_IN_CUSTOMER,
    customerPhone: bill.mobileNo.trim() ? bill.mobileNo : 'N/A',
    date: shortDate(savedAt),
    items: bill.cart.map((line) => ({ ...line, moduleData: { ...line.moduleData } })),
    totals: { ...bill.totals },
    tender: {
      cashTendered: bill.cashTendered,
      paymentModes: bill.paymentModes.map((mode) => ({ ...mode })),
      cashReturn: bill.cashReturn,
      creditAmount: bill.creditAmount,
    },
    tableDiscountMode: bill.tableDiscountMode,
  };
}
