import { describe, expect, it } from 'vitest';
import { lineGst } from '../money/gstSplit';
import { countedCash, countProblem, drawerTally, type DrawerCount } from './drawerCount';
import { noAmounts, type AmountsByMode, type CashMovement, type ShiftCreditNote, type ShiftSale, type TaxedLine } from './shiftRecords';
import { shiftReport, type GstRateRow, type ShiftActivity } from './shiftReport';

// Lines are taxed by the money module exactly as the bill printed them; every expected figure
// below is worked by hand.
function taxed(amountRupees: number, taxRate: number, interState = false): TaxedLine {
  const { taxable, cgst, sgst, igst } = lineGst({ amount: amountRupees, taxRate, hsn: '' }, interState);
  return { taxRate, taxable, cgst, sgst, igst };
}

function paid(amounts: Partial<AmountsByMode>): AmountsByMode {
  return { ...noAmounts(), ...amounts };
}

const at = (minute: number) => `2027-01-04T10:${String(minute).padStart(2, '0')}:00.000Z`;

function sale(invoiceNumber: string, minute: number, net: number, lines: TaxedLine[], payments: Partial<AmountsByMode>, discount = 0): ShiftSale {
  return { invoiceNumber, createdAt: at(minute), gross: net + discount, discount, net, lines, payments: paid(payments) };
}

// A shirt of ₹1,050 at 5 %: GST 50.00, CGST and SGST 25.00 each.
const cashBill = sale('INV-0001', 1, 105000, [taxed(1050, 5)], { cash: 105000 });
// ₹599 at 12 %: GST 64.18 (64.178…), halves 32.09.
const upiBill = sale('INV-0002', 2, 59900, [taxed(599, 12)], { upi: 59900 });
// ₹1,000 at 5 % (GST 47.62, halves 23.81) and ₹250 at 18 % (GST 38.14, halves 19.07), paid
// ₹500 cash and ₹750 by card.
const splitBill = sale('INV-0003', 3, 125000, [taxed(1000, 5), taxed(250, 18)], { cash: 50000, card: 75000 });
// ₹2,000 at 12 % less 10 %: ₹1,800, GST 192.86 (192.857…), halves 96.43.
const discountedBill = sale('INV-0004', 4, 180000, [taxed(1800, 12)], { cash: 180000 }, 20000);
// A B2B buyer in another state: ₹11,800 at 18 % carries IGST 1,800.00; ₹5,000 by card, the
// rest on credit.
const interStateBill = sale('INV-0005', 5, 1180000, [taxed(11800, 18, true)], { card: 500000, credit: 680000 });
// The shirt of the cash bill comes back and its money is paid out of the drawer.
const cashReturn: ShiftCreditNote = {
  creditNoteNumber: 'CN-0001', createdAt: at(6), amount: 105000, lines: [taxed(1050, 5)], refunds: paid({ cash: 105000 }),
};
const teaAndCourier: CashMovement = { kind: 'out', amount: 50000, reason: 'Tea and courier', createdAt: at(7) };
const changeFromBank: CashMovement = { kind: 'in', amount: 100000, reason: 'Change from the bank', createdAt: at(8) };

const float = 200000;

function row(taxRate: number, taxable: number, cgst: number, sgst: number, igst = 0): GstRateRow {
  return { taxRate, taxable, cgst, sgst, igst, tax: cgst + sgst + igst };
}

interface ShiftCase {
  activity: Partial<ShiftActivity>;
  expectedCash: number;
  gstByRate: GstRateRow[];
}

const shifts: Record<string, ShiftCase> = {
  'no sales: the float alone': { activity: {}, expectedCash: 200000, gstByRate: [] },
  'a cash bill': { activity: { sales: [cashBill] }, expectedCash: 305000, gstByRate: [row(5, 100000, 2500, 2500)] },
  'a UPI bill leaves the drawer alone': { activity: { sales: [upiBill] }, expectedCash: 200000, gstByRate: [row(12, 53482, 3209, 3209)] },
  'a split payment counts only its cash': {
    activity: { sales: [splitBill] }, expectedCash: 250000, gstByRate: [row(5, 95238, 2381, 2381), row(18, 21186, 1907, 1907)],
  },
  'a return refunded in cash': {
    activity: { sales: [cashBill], creditNotes: [cashReturn] }, expectedCash: 200000, gstByRate: [row(5, 100000, 2500, 2500)],
  },
  'a cash out': { activity: { cashMovements: [teaAndCourier] }, expectedCash: 150000, gstByRate: [] },
  'a discounted bill': { activity: { sales: [discountedBill] }, expectedCash: 380000, gstByRate: [row(12, 160714, 9643, 9643)] },
  'an inter-state B2B bill on card and credit': {
    activity: { sales: [interStateBill] }, expectedCash: 200000, gstByRate: [row(18, 1000000, 0, 0, 180000)],
  },
  'the whole day': {
    activity: {
      // Handed in out of order: the report still names INV-0001 first.
      sales: [upiBill, cashBill, splitBill, interStateBill, discountedBill],
      creditNotes: [cashReturn],
      cashMovements: [teaAndCourier, changeFromBank],
    },
    // 2,000 + (1,050 + 500 + 1,800) cash sales − 1,050 refunded + 1,000 in − 500 out.
    expectedCash: 480000,
    gstByRate: [row(5, 195238, 4881, 4881), row(12, 214196, 12852, 12852), row(18, 1021186, 1907, 1907, 180000)],
  },
};

function activityOf(partial: Partial<ShiftActivity>): ShiftActivity {
  return { float, sales: [], creditNotes: [], cashMovements: [], ...partial };
}

describe('shift report', () => {
  it.each(Object.entries(shifts))('%s', (_name, { activity, expectedCash, gstByRate }) => {
    const report = shiftReport(activityOf(activity));
    expect(report.expectedCash).toBe(expectedCash);
    expect(report.gstByRate).toEqual(gstByRate);
    // Each rate's taxable value and GST add back up to the GST-inclusive amounts billed.
    const billed = (activity.sales ?? []).reduce((sum, bill) => sum + bill.net, 0);
    expect(report.gstByRate.reduce((sum, rate) => sum + rate.taxable + rate.tax, 0)).toBe(billed);
  });

  it('gives every figure of the whole day', () => {
    const report = shiftReport(activityOf(shifts['the whole day'].activity));
    expect(report).toMatchObject({
      bills: { count: 5, first: 'INV-0001', last: 'INV-0005' },
      creditNotes: { count: 1, first: 'CN-0001', last: 'CN-0001' },
      gross: 1669900,
      discount: 20000,
      net: 1649900,
      payments: { cash: 335000, card: 575000, upi: 59900, credit: 680000 },
      returns: 105000,
      refunds: { cash: 105000, card: 0, upi: 0, credit: 0 },
      netAfterReturns: 1544900,
      returnGstByRate: [row(5, 100000, 2500, 2500)],
      float: 200000,
      cashIn: 100000,
      cashOut: 50000,
    });
  });

  it('names no numbers when nothing was issued', () => {
    expect(shiftReport(activityOf({})).bills).toEqual({ count: 0, first: '', last: '' });
  });
});

describe('drawer count', () => {
  // ₹4,790: ₹10 short of the whole day's ₹4,800.
  const tenShort: DrawerCount = { note2000: 1, note500: 4, note200: 2, note100: 3, note50: 1, note20: 1, coin10: 1, coin5: 1, coin2: 2, coin1: 1 };

  it('adds up notes and coins and tells the difference', () => {
    expect(countedCash(tenShort)).toBe(479000);
    expect(drawerTally(480000, tenShort)).toEqual({ counted: 479000, expected: 480000, difference: -1000 });
    expect(drawerTally(480000, { ...tenShort, coin10: 2 }).difference).toBe(0);
    expect(drawerTally(0, {}).counted).toBe(0);
  });

  it.each<[string, DrawerCount, string]>([
    ['a whole count', tenShort, ''],
    ['part of a note', { note500: 1.5 }, 'Count whole notes and coins, none below zero.'],
    ['fewer than none', { coin1: -1 }, 'Count whole notes and coins, none below zero.'],
    ['a piece India does not issue', { note1000: 1 }, 'Unknown note or coin "note1000".'],
  ])('%s', (_name, count, problem) => {
    expect(countProblem(count)).toBe(problem);
  });
});
