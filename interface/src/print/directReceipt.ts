// A receipt printer driven directly with ESC/POS: how this terminal prints on it (kept per
// printer), and the bytes of one receipt from the print document.
import { readNumber } from '../money/readNumber';
import type { PrintDocument } from './printDocument';
import { escPosRasterReceipt, escPosReceipt, headDots, RECEIPT_COLUMNS, type DrawerPin, type ReceiptColumns, type ReceiptPicture } from './escposReceipt';
import { exchangeLines, receiptLines, type ReceiptLine } from './receiptLines';

export type ReceiptPrintMode = 'page' | 'direct';

export interface DirectPrinterSetup {
  /** "Page": the page receipt through the printer's driver; "Direct (ESC/POS)": commands. */
  mode: ReceiptPrintMode;
  columns: ReceiptColumns;
  /** Sends the receipt as a picture the web engine drew, so ₹ and Hindi print as shown. */
  printAsImage: boolean;
  drawerPin: DrawerPin;
  /** Prints the UPI payment QR when the store has a UPI id. */
  printQr: boolean;
}

export const DEFAULT_DIRECT_SETUP: DirectPrinterSetup = { mode: 'page', columns: 48, printAsImage: false, drawerPin: 2, printQr: true };


/** A stored setup read leniently: anything missing or unknown takes the default. */
export function directSetupOf(stored: unknown): DirectPrinterSetup {
  const value = (stored && typeof stored === 'object' ? stored : {}) as Partial<Record<keyof DirectPrinterSetup, unknown>>;
  return {
    mode: value.mode === 'direct' ? 'direct' : 'page',
    columns: RECEIPT_COLUMNS.find((columns) => columns === value.columns) ?? DEFAULT_DIRECT_SETUP.columns,
    printAsImage: value.printAsImage === true,
    drawerPin: value.drawerPin === 5 ? 5 : 2,
    printQr: value.printQr !== false,
  };
}

/** Whether any of the bill was paid in cash: the payment modes (card, UPI, wallet) hold none. */
export function paidInCash(tender: PrintDocument['tender']): boolean {
  return readNumber(tender.cashTendered) > 0;
}

/** The receipt's lines as the direct path prints them. */
export function directReceiptLines(document: PrintDocument, setup: DirectPrinterSetup): ReceiptLine[] {
  const options = { columns: setup.columns, rupee: setup.printAsImage ? '₹' : 'Rs.' };
  const lines = receiptLines(document, { ...options, upiLink: setup.printQr ? document.meta.upiLink : null });
  if (!document.exchange) return lines;
  // An exchange's credit note follows its invoice on the same slip, then the difference.
  return [...lines, { kind: 'rule', style: 'double' }, ...receiptLines(document.exchange.creditNote, options), ...exchangeLines(document, options)];
}

/**
 * The bytes of one receipt. A cash bill opens the drawer after printing (unless `drawer` is
 * false, as for a second copy). In image mode
 * `draw` turns the lines into a picture at the head's width (the web engine's job).
 */
export function directReceiptBytes(
  document: PrintDocument,
  setup: DirectPrinterSetup,
  { draw, drawer = true }: { draw?: (lines: ReceiptLine[], widthDots: number) => ReceiptPicture; drawer?: boolean } = {},
): Uint8Array {
  const lines = directReceiptLines(document, setup);
  // A copy printed again hands no money over: only the first print of a cash bill opens the drawer.
  const opens = drawer && paidInCash(document.tender) && !document.meta.duplicate;
  const options = { columns: setup.columns, openDrawer: opens ? setup.drawerPin : null };
  if (setup.printAsImage && draw) return escPosRasterReceipt(draw(lines, headDots(setup.columns)), options);
  return escPosReceipt(lines, options);
}
