import { describe, expect, it } from 'vitest';
import type { PaymentMode } from '../money/cartLine';
import { cartLine } from '../money/testCartLine';
import { printableBill, printDocumentOf, type BillOptions } from '../print/testPrintableBill';
import { noAmounts, type AmountsByMode, type TaxedLine } from './shiftRecords';
import { shiftSaleOf } from './shiftSaleOf';

const maharashtraStore = { name: 'Store', gstin: '27AAPFU0939F1ZV' };
const soldAt = '2027-01-04T10:00:00.000Z';

function paid(amounts: Partial<AmountsByMode>): AmountsByMode {
  return { ...noAmounts(), ...amounts };
}

const mode = (name: PaymentMode['mode'], amount: string): PaymentMode => ({ id: 1, mode: name, amount, confirmed: true });
const intra = (taxRate: number, taxable: number, half: number): TaxedLine => ({ taxRate, taxable, cgst: half, sgst: half, igst: 0 });

interface SaleCase {
  lines: Parameters<typeof cartLine>[0][];
  options: BillOptions & { customerGstin?: string };
  expected: { gross: number; discount: number; net: number; lines: TaxedLine[]; payments: AmountsByMode };
}

// Figures worked by hand, as in the shift report's own table.
const sales: Record<string, SaleCase> = {
  'a 10 % line discount paid in cash with change': {
    lines: [{ rate: 2000, qty: 1, taxRate: 12, discountValue: 10 }],
    options: { mode: 'percent', cash: '2000' },
    expected: { gross: 200000, discount: 20000, net: 180000, lines: [intra(12, 160714, 9643)], payments: paid({ cash: 180000 }) },
  },
  'cash and card': {
    lines: [{ id: 'a', rate: 1000, qty: 1, taxRate: 5 }, { id: 'b', rate: 250, qty: 1, taxRate: 18 }],
    options: { cash: '500', modes: [mode('Card', '750')] },
    expected: { gross: 125000, discount: 0, net: 125000, lines: [intra(5, 95238, 2381), intra(18, 21186, 1907)], payments: paid({ cash: 50000, card: 75000 }) },
  },
  'UPI and a wallet': {
    lines: [{ rate: 599, qty: 1, taxRate: 12 }],
    options: { cash: '', modes: [mode('UPI', '500'), mode('Paytm', '99')] },
    expected: { gross: 59900, discount: 0, net: 59900, lines: [intra(12, 53482, 3209)], payments: paid({ upi: 59900 }) },
  },
  'an extra discount spread over the line': {
    lines: [{ rate: 1050, qty: 1, taxRate: 5 }],
    options: { extraDiscount: 50 },
    expected: { gross: 105000, discount: 5000, net: 100000, lines: [intra(5, 95238, 2381)], payments: paid({ cash: 100000 }) },
  },
  'an exchange: the credit note settles part, cash the rest': {
    lines: [{ rate: 1050, qty: 1, taxRate: 5 }],
    options: { cash: '150', modes: [mode('Credit Note', '900')] },
    expected: { gross: 105000, discount: 0, net: 105000, lines: [intra(5, 100000, 2500)], payments: paid({ cash: 15000 }) },
  },
  'an inter-state B2B bill, part on credit': {
    lines: [{ rate: 11800, qty: 1, taxRate: 18 }],
    options: { invoiceType: 'B2B', customerGstin: '29AAGCR4375J1ZU', cash: '', modes: [mode('Card', '5000')] },
    expected: {
      gross: 1180000, discount: 0, net: 1180000, lines: [{ taxRate: 18, taxable: 1000000, cgst: 0, sgst: 0, igst: 180000 }],
      payments: paid({ card: 500000, credit: 680000 }),
    },
  },
};

describe('a sale as the shift counts it', () => {
  it.each(Object.entries(sales))('%s', (_name, { lines, options, expected }) => {
    const { customerGstin, ...billOptions } = options;
    const bill = printableBill(lines.map((fields) => cartLine(fields)), billOptions);
    const document = printDocumentOf(customerGstin ? { ...bill, customerGstin } : bill, maharashtraStore);
    expect(shiftSaleOf(document, soldAt)).toEqual({ invoiceNumber: 'INV-0042', createdAt: soldAt, ...expected });
  });
});
