// A bill saved on the billing service, found by its invoice number and made printable again:
// its lines, discounts and payment as they were saved, its totals worked out as the billing
// screen works them out, so the copy prints what the original printed.
import { WALK_IN_CUSTOMER } from '../../cache/localDraftMapping';
import { billTotals } from '../../money/billTotals';
import type { PaymentMode } from '../../money/cartLine';
import { tenderBalance } from '../../money/tender';
import { eInvoiceFields, type EInvoiceFields } from '../../print/eInvoice';
import type { PrintableBill } from '../../print/printDocument';
import { failureMessage, serviceMessage } from '../../session/failureMessage';
import { saleByNumberPath } from '../../session/serviceEndpoints';
import type { TerminalServices } from '../../session/terminalServices';
import { printableBill } from '../controller/printableBill';
import { objectOf } from '../controller/presentValue';
import { loadedBill, type SavedBill } from '../drafts/savedBillLoading';

export const SAVED_BILL_NOT_FOUND = 'No saved bill has that invoice number.';
export const SAVED_BILL_UNREACHABLE = 'The billing service could not be reached; a saved bill can be found only online.';

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** The saved bill as the print dialog takes it. */
export function printableSavedBill(saved: SavedBill): PrintableBill {
  let lineNumber = 0;
  const bill = loadedBill(saved, { globalDiscountType: 'amount' }, () => `reprint-${(lineNumber += 1)}`);
  const totals = billTotals(bill.cart, bill.tableDiscountMode, bill.globalDiscount, bill.globalDiscountType);
  const tender = objectOf(saved.tender);
  const paymentModes = (Array.isArray(tender.modes) ? tender.modes : []) as PaymentMode[];
  const cashTendered = textOf(tender.cash);
  const savedAt = new Date(textOf(saved.createdAt));
  const customer = objectOf(saved.customer);
  const printable = printableBill({
    ...bill,
    customerNameInput: textOf(saved.customerName) || textOf(customer.name) || WALK_IN_CUSTOMER,
    mobileNo: textOf(saved.customerPhone) || textOf(customer.phone),
    totals,
    cashTendered,
    paymentModes,
    ...tenderBalance(totals.net, cashTendered, paymentModes),
  }, bill.invoiceNumber, Number.isNaN(savedAt.getTime()) ? new Date() : savedAt);
  // The IRN may have come after the bill was first printed: the copy prints it.
  return { ...printable, ...eInvoiceFields(saved as EInvoiceFields) };
}

/** The workspace's final bill under that number, printable; fails with the cashier's text. */
export async function findSavedBill(invoiceNumber: string, moduleCode: string, services: TerminalServices): Promise<PrintableBill> {
  let reply: { success?: unknown; data?: SavedBill; message?: unknown } | undefined;
  try {
    reply = (await services.client().get<typeof reply>(saleByNumberPath(moduleCode, invoiceNumber.trim()))).data;
  } catch (failure) {
    const status = (failure as { response?: { status?: number } }).response?.status;
    if (status === 404) throw new Error(SAVED_BILL_NOT_FOUND);
    if (status === undefined) {
      console.warn('Saved bill lookup failed:', failureMessage(failure));
      throw new Error(SAVED_BILL_UNREACHABLE);
    }
    throw new Error(serviceMessage(failure));
  }
  if (reply?.success !== true || !reply.data) throw new Error(typeof reply?.message === 'string' && reply.message ? reply.message : SAVED_BILL_NOT_FOUND);
  return printableSavedBill(reply.data);
}
