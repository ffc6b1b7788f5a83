import { describe, expect, it } from 'vitest';
import { typedPaise } from './amountEntry';
import { countSection, reportSections } from './reportRows';
import { noAmounts } from './shiftRecords';
import { shiftReport } from './shiftReport';

describe('report rows', () => {
  const report = shiftReport({
    float: 200000,
    sales: [
      {
        invoiceNumber: 'INV-1', createdAt: '2027-01-04T10:00:00.000Z', gross: 1305000, discount: 0, net: 1305000,
        lines: [{ taxRate: 5, taxable: 100000, cgst: 2500, sgst: 2500, igst: 0 }, { taxRate: 18, taxable: 1000000, cgst: 0, sgst: 0, igst: 180000 }],
        payments: { ...noAmounts(), cash: 125000, credit: 1180000 },
      },
    ],
    creditNotes: [],
    cashMovements: [{ kind: 'out', amount: 50000, reason: 'Tea', createdAt: '2027-01-04T11:00:00.000Z' }],
  });

  it('writes each rate by the heads its bills charged, and the drawer from float to expected cash', () => {
    const sections = Object.fromEntries(reportSections(report).map((section) => [section.title, section.rows]));
    expect(sections['GST on sales']).toEqual([
      { label: 'GST 5% taxable', value: '₹1,000.00' }, { label: 'GST 5% CGST', value: '₹25.00' }, { label: 'GST 5% SGST', value: '₹25.00' },
      { label: 'GST 18% taxable', value: '₹10,000.00' }, { label: 'GST 18% IGST', value: '₹1,800.00' },
    ]);
    expect(sections['GST on returns']).toBeUndefined();
    expect(sections['Cash drawer'].map((row) => row.value)).toEqual(['₹2,000.00', '₹1,250.00', '₹0.00', '₹0.00', '₹-500.00', '₹2,750.00']);
    expect(sections.Documents).toEqual([
      { label: 'Bills', value: '1' }, { label: 'First', value: 'INV-1' }, { label: 'Last', value: 'INV-1' }, { label: 'Credit notes', value: '0' },
    ]);
  });

  it('writes the count piece by piece and names a shortage', () => {
    const section = countSection({ count: { note500: 5, coin5: 2, note10: 0 }, countedCash: 251000, expectedCash: 275000, difference: -24000, differenceReason: 'Paid a porter' });
    expect(section.rows).toEqual([
      { label: '₹500.00 note × 5', value: '₹2,500.00' }, { label: '₹5.00 coin × 2', value: '₹10.00' },
      { label: 'Counted cash', value: '₹2,510.00' }, { label: 'Expected cash', value: '₹2,750.00' },
      { label: 'Difference (Short)', value: '₹-240.00' }, { label: 'Reason', value: 'Paid a porter' },
    ]);
  });

  it.each<[string, number | null]>([
    ['2000', 200000], ['2,000', 200000], [' 1999.5 ', 199950], ['0.05', 5], ['0', 0],
    ['', null], ['-5', null], ['1.234', null], ['12abc', null], ['1e3', null],
  ])('reads "%s" as %s paise', (text, paise) => {
    expect(typedPaise(text)).toBe(paise);
  });
});
