// Cell and row texts that the print layouts share. A discount or a tax that is nothing (or a
// return's negative tax) prints as a dash rather than as 0.00, so the eye finds the lines that
// carry one.
import { readNumber } from '../money/readNumber';
import type { PrintDocument } from './printDocument';
import { textOf } from './printItem';
import { moneyText, numberText, plainNumberText } from './printNumbers';

export const DASH = '-';

/** Number text of an amount above 0, else a dash. */
export function positiveAmountText(value: number): string {
  return value > 0 ? numberText(value) : DASH;
}

/** A GST rate as printed in tax tables: 18%, 2.5%. */
export function ratePercentText(rate: number): string {
  return `${plainNumberText(rate)}%`;
}

/** The whole-number percentage under a line's discount, as (13%); none when there is no discount. */
export function discountPercentNote(discountPct: number): string | null {
  return discountPct > 0 ? `(${numberText(discountPct, 0)}%)` : null;
}

/** The GST rate under a line's tax, as (18%); none on an untaxed line. */
export function taxRateNote(taxRate: number): string | null {
  return taxRate > 0 ? `(${ratePercentText(taxRate)})` : null;
}

export interface PaymentRow {
  label: string;
  value: string;
  /** How the row stands out: change to hand back in bold, money still owed in bold red. */
  emphasis?: 'change' | 'due';
}

/** What was paid and how, as the receipt lists it: the cash row only when cash was typed. */
export function paymentRows(tender: PrintDocument['tender']): PaymentRow[] {
  const rows: PaymentRow[] = [];
  if (tender.cashTendered.trim() !== '') rows.push({ label: 'Cash Paid:', value: moneyText(tender.cashTendered) });
  for (const mode of tender.paymentModes) {
    const creditNote = textOf(mode.creditNoteNumber);
    rows.push({ label: `${textOf(mode.mode)}${creditNote ? ` ${creditNote}` : ''}:`, value: moneyText(mode.amount) });
  }
  if (readNumber(tender.cashReturn) > 0) rows.push({ label: 'Change Due:', value: moneyText(tender.cashReturn), emphasis: 'change' });
  if (readNumber(tender.creditAmount) > 0) rows.push({ label: 'Balance Due:', value: moneyText(tender.creditAmount), emphasis: 'due' });
  return rows;
}

/**
 * The part of the saved net that the printed lines leave unexplained, as a signed amount
 * (+ ₹5.00); none when it is within a paisa, which is only floating-point dust.
 */
export function reversalText(missingAdjustment: number): string | null {
  if (Math.abs(missingAdjustment) <= 0.01) return null;
  return `${missingAdjustment > 0 ? '+' : '-'} ${moneyText(Math.abs(missingAdjustment))}`;
}

/** A bill of supply carries no tax, so its title never names one. */
export function billOfSupplyTitle(isReturnDoc: boolean): string {
  return isReturnDoc ? 'RETURN / EXCHANGE NOTE' : 'BILL OF SUPPLY';
}

/** "Place of Supply: Maharashtra (27)"; none when neither party's state is known. */
export function placeOfSupplyText({ stateCode, stateName }: PrintDocument['meta']['placeOfSupply']): string | null {
  if (!stateCode) return null;
  return `Place of Supply: ${stateName ? `${stateName} (${stateCode})` : stateCode}`;
}

/** The tax heads a document charges, with each rate group's amount under that head. */
export interface TaxHeadRow {
  label: string;
  amount: number;
}

/** Per rate above 0: "CGST @2.5%" and "SGST @2.5%" within the state, "IGST @5%" across a border. */
export function taxHeadRows(document: PrintDocument): TaxHeadRow[] {
  return document.taxGroups
    .filter((group) => group.rate > 0)
    .flatMap((group) => (document.meta.interState
      ? [{ label: `IGST @${ratePercentText(group.rate)}`, amount: group.igst }]
      : [
          { label: `CGST @${ratePercentText(group.rate / 2)}`, amount: group.cgst },
          { label: `SGST @${ratePercentText(group.rate / 2)}`, amount: group.sgst },
        ]));
}

export const EXCHANGE_HEADING = 'EXCHANGE';

/**
 * The last block of an exchange's slip: the new goods' invoice, less the credit note of the
 * goods taken back, and the difference the customer pays or gets back.
 */
export function exchangeRows(document: PrintDocument): PaymentRow[] {
  if (!document.exchange) return [];
  const { difference, creditNote, refundMode } = document.exchange;
  const last = difference.toRefund > 0
    ? { label: `Difference to refund (${refundMode}):`, value: moneyText(difference.toRefund) }
    : { label: 'Difference to pay:', value: moneyText(difference.toPay) };
  return [
    { label: `Invoice ${document.meta.invoiceNumber}:`, value: moneyText(difference.invoiceTotal) },
    { label: `Less Credit Note ${creditNote.meta.invoiceNumber}:`, value: `- ${moneyText(difference.credit)}` },
    { ...last, emphasis: 'change' },
  ];
}
