import { describe, expect, it } from 'vitest';
import { LAST_PRINTED_BILL_KEY, lastBillOf, lastPrintedBill, rememberPrintedBill, rememberUnprintedBill, reprintOf, savedBillCopy } from './lastPrintedBill';
import type { PrintableBill } from './printDocument';

function memorySettings() {
  const values = new Map<string, string>();
  return { read: (key: string) => values.get(key) ?? '', write: (key: string, value: string) => void values.set(key, value) };
}

const store = { storeId: '3', moduleCode: 'POS_ALL_IN_ONE' };
const bill: PrintableBill = { invoiceNumber: 'ABS-1001', invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV' };
const registered: PrintableBill = { ...bill, irn: 'a5c1', ackNo: '1120', ackDate: '2026-01-05 10:15:00', signedQrCode: 'eyJ.x.y' };

describe('a saved bill printed again', () => {
  it('is marked DUPLICATE unless it is the first print that carries its IRN', () => {
    const settings = memorySettings();
    // Printed before the IRN came.
    rememberPrintedBill(settings, store, bill);
    expect(savedBillCopy(settings, store, bill).duplicate).toBe(true);
    expect(savedBillCopy(settings, store, registered).duplicate).toBeUndefined();

    rememberPrintedBill(settings, store, registered);
    expect(savedBillCopy(settings, store, registered).duplicate).toBe(true);
    // The same number in another workspace is another bill.
    expect(savedBillCopy(settings, { ...store, storeId: '1' }, registered).duplicate).toBeUndefined();
  });

  it('keeps the e-invoice details with the last printed bill across a restart', () => {
    const settings = memorySettings();
    rememberPrintedBill(settings, store, { ...registered, duplicate: true });
    expect(lastPrintedBill(settings, store)).toEqual(registered);
  });

  it('reads a damaged record of e-invoice prints as none printed', () => {
    const settings = memorySettings();
    settings.write('tavorin_einvoice_prints', '{not json');
    expect(savedBillCopy(settings, store, registered).duplicate).toBeUndefined();
    rememberPrintedBill(settings, store, registered);
    expect(savedBillCopy(settings, store, registered).duplicate).toBe(true);
  });
});

describe('the last bill, reprinted', () => {
  it('prints a copy of a printed bill, the original of one whose print failed, and reads what an earlier release kept as printed', () => {
    const settings = memorySettings();
    rememberPrintedBill(settings, store, bill);
    expect(reprintOf(lastBillOf(settings, store)!)).toEqual({ ...bill, duplicate: true });

    rememberUnprintedBill(settings, store, { ...registered, duplicate: true });
    expect(lastBillOf(settings, store)).toEqual({ bill: registered, printed: false });
    expect(reprintOf(lastBillOf(settings, store)!).duplicate).toBeUndefined();
    // Printed at last: from then on a reprint is a copy.
    rememberPrintedBill(settings, store, registered);
    expect(reprintOf(lastBillOf(settings, store)!).duplicate).toBe(true);

    settings.write(LAST_PRINTED_BILL_KEY, JSON.stringify({ ...store, bill }));
    expect(lastBillOf(settings, store)).toEqual({ bill, printed: true });
  });
});
