// The receipt as lines of a fixed number of characters, for printers that take text: the same
// blocks as the page receipt (shop header, customer and invoice, items, totals, GST summary,
// payments, terms, greeting), each line at most the paper's column count. Double-size text
// takes two columns a character, so it is wrapped at half the count.
import { EXCHANGE_HEADING, exchangeRows, paymentRows, placeOfSupplyText, ratePercentText, reversalText } from './printCells';
import { againstInvoiceText, type PrintDocument } from './printDocument';
import { isCode128Text } from './code128';
import { moneyText, numberText, quantityText } from './printNumbers';

export type ReceiptAlign = 'left' | 'center' | 'right';

export type ReceiptLine =
  | { kind: 'text'; text: string; align: ReceiptAlign; bold: boolean; size: 1 | 2 }
  | { kind: 'rule'; style: 'single' | 'double' }
  | { kind: 'qr'; payload: string }
  /** The document's number as a Code 128 barcode, for the return dialog's scanner. */
  | { kind: 'barcode'; payload: string };

export interface ReceiptLineOptions {
  columns: number;
  /**
   * How rupees are written. No printer code page holds "₹", so a receipt sent as text says
   * "Rs."; one printed as an image keeps the sign.
   */
  rupee: string;
  /** The UPI payment link printed as a QR code; none leaves it out. */
  upiLink?: string | null;
}

/** Splits text into lines of at most `width` characters, at spaces where it can. */
export function wrapText(text: string, width: number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    let line = '';
    for (let word of paragraph.split(/\s+/).filter(Boolean)) {
      while (word.length > width) {
        if (line) { lines.push(line); line = ''; }
        lines.push(word.slice(0, width));
        word = word.slice(width);
      }
      if (!word) continue;
      if (!line) line = word;
      else if (line.length + 1 + word.length <= width) line += ` ${word}`;
      else { lines.push(line); line = word; }
    }
    if (line || lines.length === 0 || paragraph.trim() === '') lines.push(line);
  }
  return lines;
}

/** The label at the left edge and the value at the right; a label too long for both wraps above. */
export function rowText(label: string, value: string, width: number): string[] {
  if (label.length + 1 + value.length <= width) return [label + ' '.repeat(width - label.length - value.length) + value];
  const labelLines = wrapText(label, width);
  const last = labelLines[labelLines.length - 1];
  if (last.length + 1 + value.length <= width) {
    labelLines[labelLines.length - 1] = last + ' '.repeat(width - last.length - value.length) + value;
    return labelLines;
  }
  return [...labelLines, ...wrapText(value, width).map((part) => part.padStart(width))];
}

export function receiptLines(document: PrintDocument, { columns, rupee, upiLink }: ReceiptLineOptions): ReceiptLine[] {
  const lines: ReceiptLine[] = [];
  const money = (value: unknown) => moneyText(value).replace('₹', rupee);
  const add = (texts: string[], { align = 'left', bold = false, size = 1 }: { align?: ReceiptAlign; bold?: boolean; size?: 1 | 2 } = {}) => {
    for (const text of texts) lines.push({ kind: 'text', text, align, bold, size });
  };
  const wrapped = (text: string, size: 1 | 2 = 1) => wrapText(text, size === 2 ? Math.floor(columns / 2) : columns);
  const row = (label: string, value: string, bold = false) => add(rowText(label, value, columns), { bold });
  const rule = (style: 'single' | 'double' = 'single') => lines.push({ kind: 'rule', style });
  const { meta, seller, buyer, totals } = document;

  add(wrapped(seller.name.toUpperCase(), 2), { align: 'center', bold: true, size: 2 });
  if (seller.address) add(wrapped(seller.address), { align: 'center' });
  if (seller.phone) add(wrapped(`Ph: ${seller.phone}`), { align: 'center' });
  if (seller.gstin) add(wrapped(`GSTIN : ${seller.gstin}`), { align: 'center', bold: true });
  add(wrapped(meta.docTitle.toUpperCase()), { align: 'center', bold: true });
  if (meta.againstInvoice) add(wrapped(againstInvoiceText(meta.againstInvoice)), { align: 'center' });
  if (meta.duplicate) add(['DUPLICATE'], { align: 'center', bold: true });
  // Under the title, as on the page receipt; a number set B cannot write prints as text only.
  if (isCode128Text(meta.invoiceNumber)) lines.push({ kind: 'barcode', payload: meta.invoiceNumber });
  rule();

  row(`To: ${buyer.name}`, `Inv: ${meta.invoiceNumber}`);
  row(`Ph: ${buyer.phone}`, `Date: ${meta.date}`);
  if (meta.isB2B && buyer.gstin) add(wrapped(`GSTIN: ${buyer.gstin}`));
  const supply = meta.isB2B ? placeOfSupplyText(meta.placeOfSupply) : null;
  if (supply) add(wrapped(supply));
  rule();

  row('ITEM  QTY x RATE', 'TOTAL', true);
  rule();
  for (const item of document.items) {
    add(wrapped(item.name));
    if (item.description) add(wrapped(item.description));
    const figures = `  ${quantityText(item.qty)} x ${numberText(item.rate)}${item.discountAmt > 0 ? ` Disc -${numberText(item.discountAmt)}` : ''}`;
    row(figures, numberText(item.amount));
  }
  rule();
  row('Subtotal:', money(totals.subtotal));
  const reversal = reversalText(totals.missingAdjustment);
  if (reversal) row('Prior Bill Disc. Reversal:', reversal.replace('₹', rupee));
  if (totals.extraDisc > 0) row('Additional Discount:', `- ${money(totals.extraDisc)}`);
  rule();
  row('Total Qty:', quantityText(totals.totalQty), true);
  add(rowText('Net Payable:', money(totals.netTotal), Math.floor(columns / 2)), { bold: true, size: 2 });
  rule();

  if (meta.showTaxTable && document.taxGroups.length > 0) {
    add(wrapped('GST SUMMARY (Included in Net Price)'), { align: 'center' });
    for (const group of document.taxGroups) {
      row(`GST ${ratePercentText(group.rate)}`, '', true);
      row('  Taxable', numberText(group.taxable));
      if (meta.interState) {
        row('  IGST', numberText(group.igst));
      } else {
        row('  CGST', numberText(group.cgst));
        row('  SGST', numberText(group.sgst));
      }
      row('  Total', numberText(group.totalTax));
    }
  }
  if (meta.showTaxTable) rule();

  for (const payment of paymentRows(document.tender)) row(payment.label, payment.value.replace('₹', rupee), Boolean(payment.emphasis));
  rule();
  if (document.eInvoice) {
    // A registered bill carries the portal's details as given: the IRN, wider than any roll,
    // takes the lines under its label whole, never shortened.
    add(['IRN:']);
    add(wrapped(document.eInvoice.irn));
    add(wrapped(`Ack No.: ${document.eInvoice.ackNo}`));
    add(wrapped(`Ack Date: ${document.eInvoice.ackDate}`));
    if (document.eInvoice.signedQrCode) lines.push({ kind: 'qr', payload: document.eInvoice.signedQrCode });
    rule();
  }
  // Notes first, as on the page: a sale saved again under a new number says so here.
  if (document.notes) add(wrapped(document.notes), { bold: true });
  add(wrapped(document.terms));
  rule('double');
  add(wrapped(`Thank you for shopping with ${seller.name}!`), { align: 'center', bold: true });
  add(['Visit Again'], { align: 'center' });
  if (upiLink) {
    add(['Scan to pay with UPI'], { align: 'center' });
    lines.push({ kind: 'qr', payload: upiLink });
  }
  return lines;
}

/** The difference block closing an exchange's slip. */
export function exchangeLines(document: PrintDocument, { columns, rupee }: Pick<ReceiptLineOptions, 'columns' | 'rupee'>): ReceiptLine[] {
  const lines: ReceiptLine[] = [{ kind: 'rule', style: 'single' }, { kind: 'text', text: EXCHANGE_HEADING, align: 'center', bold: true, size: 1 }];
  for (const row of exchangeRows(document)) {
    for (const text of rowText(row.label, row.value.replace('₹', rupee), columns)) lines.push({ kind: 'text', text, align: 'left', bold: Boolean(row.emphasis), size: 1 });
  }
  lines.push({ kind: 'rule', style: 'single' });
  return lines;
}
