import { describe, expect, it } from 'vitest';
import { billTotals } from '../../money/billTotals';
import { tenderBalance } from '../../money/tender';
import { buildPrintDocument } from '../../print/printDocument';
import { clientFor } from '../../session/testing/serviceSession';
import { findProducts } from '../controller/billingSearches';
import { initialBillState, type BillState } from '../controller/billState';
import { formatProduct } from '../controller/productLine';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { runSaveFlow } from '../save/saveFlow';
import { findSavedBill, printableSavedBill, SAVED_BILL_NOT_FOUND, SAVED_BILL_UNREACHABLE } from './savedBillPrint';

describe('a saved bill found by its number for printing again', { timeout: 30000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();
  const seller = { name: 'Counter Store', gstin: '27AAACR5055K1Z5' };

  it.each([
    ['a retail bill with percent line discounts, an extra discount and two payment modes', {
      tableDiscountMode: 'percent' as const, globalDiscount: '150', globalDiscountType: 'amount' as const, cashTendered: '1000',
      paymentModes: [{ id: 1, mode: 'UPI' as const, amount: '500' }], customerNameInput: 'Asha Reprint', mobileNo: '9000000042',
    }, { discount: 10 }],
    ['an inter-state tax invoice', { invoiceType: 'B2B' as const, customerGstin: '29AABCU9603R1ZJ', cashTendered: '0' }, { discount: 0 }],
  ])('%s prints as the original printed', async (_case, fields, { discount }) => {
    const products = await findProducts('a', services());
    const cart = products.slice(0, 2).map((product, index) => ({
      ...formatProduct(product), id: `l${index}`, qty: index + 2, discountValue: discount,
    }));
    const bill: BillState = { ...initialBillState(terminal.p.now()), invoiceNumber: '', cart, ...fields };
    const totals = billTotals(bill.cart, bill.tableDiscountMode, bill.globalDiscount, bill.globalDiscountType);
    const outcome = await runSaveFlow({ ...bill, totals, ...tenderBalance(totals.net, bill.cashTendered, bill.paymentModes) }, 'final', false, services());
    expect(outcome.saved).toBe(true);
    const original = outcome.printData!;

    const copy = await findSavedBill(` ${original.invoiceNumber} `, 'POS_GARMENT', services());
    const printed = (printable: typeof copy) => {
      const document = buildPrintDocument(printable, seller, {}, true, new Date(2026, 0, 1))!;
      return {
        // The copy is dated as the service recorded the sale; this terminal's test clock dated the original.
        meta: { ...document.meta, date: '', dueDate: '' },
        buyer: document.buyer,
        totals: document.totals,
        items: document.items.map(({ name, qty, rate, amount, taxRate, hsn }) => ({ name, qty, rate, amount, taxRate, hsn })),
        tender: document.tender,
        hsn: document.hsnTaxSummary,
      };
    };
    expect(printed(copy)).toEqual(printed(original));
  });

  it('keeps the e-invoice details the service returns with the bill, the signed QR text as it came', () => {
    const eInvoice = { irn: 'a5c1f0', ackNo: '112010036563310', ackDate: '2026-01-05 10:15:00', signedQrCode: ' eyJ.a b.c ' };
    expect(printableSavedBill({ invoiceNumber: 'MFH-1', invoiceType: 'B2B', items: [], ...eInvoice })).toMatchObject(eInvoice);
    expect(printableSavedBill({ invoiceNumber: 'MFH-2', items: [] })).not.toHaveProperty('irn');
  });

  it.each([
    ['a number never saved', 'NO-SUCH-1', () => services(), SAVED_BILL_NOT_FOUND],
    ['a number that reads like a query', "1' OR '1'='1", () => services(), SAVED_BILL_NOT_FOUND],
    ['the service out of reach', 'ANY-1', () => ({ ...services(), client: () => clientFor('http://127.0.0.1:1/api').client }), SAVED_BILL_UNREACHABLE],
  ])('%s fails with the cashier\'s text', async (_case, number, servicesFor, message) => {
    await expect(findSavedBill(number, 'POS_GARMENT', servicesFor())).rejects.toThrow(message);
  });
});
