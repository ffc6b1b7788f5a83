import { describe, expect, it } from 'vitest';
import { noAmounts } from './shiftRecords';
import { shiftCreditNoteOf } from './shiftDocuments';

const line = { taxRate: 5, taxableValue: 952.38, cgst: 23.81, sgst: 23.81, igst: 0 };

function noteOf(fields: Record<string, unknown>) {
  return { orgId: 'org', moduleCode: 'garments', number: 'CN-MFH-1', at: '2027-01-04T10:00:00.000Z',
    payload: { grandTotal: 1000, refundMode: 'cash', items: [line], ...fields } };
}

describe('a credit note as the shift counts it', () => {
  it.each([
    ['a return refunded in cash pays back its whole credit', {}, 100000],
    ['an exchange pays back only what its new bill left over', { exchangeInvoiceNumber: 'MFH-9', adjustedAmount: 800, refundAmount: 200 }, 20000],
    ['an exchange whose new bill took the whole credit pays back nothing', { exchangeInvoiceNumber: 'MFH-9', adjustedAmount: 1000, refundAmount: 0 }, 0],
  ])('%s', (_name, fields, cashRefund) => {
    const counted = shiftCreditNoteOf(noteOf(fields));
    expect(counted.amount).toBe(100000);
    expect(counted.refunds).toEqual({ ...noAmounts(), cash: cashRefund });
    expect(counted.lines).toEqual([{ taxRate: 5, taxable: 95238, cgst: 2381, sgst: 2381, igst: 0 }]);
  });
});
