// The receipt printers this terminal drives directly: network printers it names (the host
// sends raw jobs to no other address) and, per receipt printer, whether it prints pages or
// ESC/POS commands and how. Kept on the terminal beside its printer choice.
import type { NetworkPrinterAddress, RawPrinterService, RawPrinterTarget } from '../platform';
import type { PersistentSettings } from '../session/persistentSettings';
import { directReceiptBytes, directSetupOf, type DirectPrinterSetup } from './directReceipt';
import type { ReceiptPicture } from './escposReceipt';
import type { PrintDocument } from './printDocument';
import type { ReceiptLine } from './receiptLines';

import { NETWORK_PRINTERS_KEY, RECEIPT_SETUPS_KEY } from '../session/terminalPrintKeys';

export { NETWORK_PRINTERS_KEY, RECEIPT_SETUPS_KEY };

const NETWORK_PREFIX = 'tcp://';
export const DEFAULT_RECEIPT_PORT = 9100;

type Settings = Pick<PersistentSettings, 'read' | 'write'>;

function parsed(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** How a network printer shows in the printer list and is kept as the receipt printer. */
export function networkPrinterName({ host, port }: NetworkPrinterAddress): string {
  return `${NETWORK_PREFIX}${host}:${port}`;
}

export function isNetworkPrinter(name: string): boolean {
  return name.startsWith(NETWORK_PREFIX);
}

/** Where the host sends a printer's raw jobs. */
export function rawTargetOf(printerName: string): RawPrinterTarget {
  if (!isNetworkPrinter(printerName)) return { queue: printerName };
  const address = printerName.slice(NETWORK_PREFIX.length);
  const colon = address.lastIndexOf(':');
  return { host: address.slice(0, colon), port: Number(address.slice(colon + 1)) };
}

export function networkPrintersOf(settings: Settings): NetworkPrinterAddress[] {
  const stored = parsed(settings.read(NETWORK_PRINTERS_KEY));
  return Array.isArray(stored)
    ? stored.filter((entry) => typeof entry?.host === 'string' && Number.isInteger(entry?.port)).map(({ host, port }) => ({ host, port }))
    : [];
}

/**
 * Names a network printer for this terminal. The address is checked here for the cashier's
 * sake (the host checks again before sending); answers the error text, or null when added.
 */
export function addNetworkPrinter(settings: Settings, hostText: string, portText: string): string | null {
  const host = hostText.trim();
  const port = portText.trim() === '' ? DEFAULT_RECEIPT_PORT : Number(portText);
  if (!/^[A-Za-z0-9.-]+$/.test(host) && !/^\[?[0-9A-Fa-f:]+\]?$/.test(host)) return 'Enter the printer\'s IP address or host name.';
  if (!Number.isInteger(port) || port < 1 || port > 65535) return 'The port is a number from 1 to 65535 (usually 9100).';
  const printers = networkPrintersOf(settings);
  if (!printers.some((printer) => printer.host.toLowerCase() === host.toLowerCase() && printer.port === port)) {
    settings.write(NETWORK_PRINTERS_KEY, JSON.stringify([...printers, { host, port }]));
  }
  return null;
}

/** A printer's setup; a network printer has no driver, so it always prints directly. */
export function receiptSetupOf(settings: Pick<PersistentSettings, 'read'>, printerName: string): DirectPrinterSetup {
  const stored = parsed(settings.read(RECEIPT_SETUPS_KEY));
  const setup = directSetupOf(stored && typeof stored === 'object' ? (stored as Record<string, unknown>)[printerName] : null);
  return isNetworkPrinter(printerName) ? { ...setup, mode: 'direct' } : setup;
}

export function saveReceiptSetup(settings: Settings, printerName: string, setup: DirectPrinterSetup): void {
  const stored = parsed(settings.read(RECEIPT_SETUPS_KEY));
  const setups = stored && typeof stored === 'object' && !Array.isArray(stored) ? stored as Record<string, unknown> : {};
  settings.write(RECEIPT_SETUPS_KEY, JSON.stringify({ ...setups, [printerName]: setup }));
}

export interface DirectPrint {
  printerName: string;
  document: PrintDocument;
  setup: DirectPrinterSetup;
  copies?: number;
  /** Draws the receipt's lines as a picture, for image mode. */
  draw?: (lines: ReceiptLine[], widthDots: number) => ReceiptPicture;
}

/** Sends the receipt to the printer; fails with the printer's error. */
export async function printDirect(raw: RawPrinterService, { printerName, document, setup, copies = 1, draw }: DirectPrint): Promise<void> {
  // One job for all copies; the drawer opens with the first only.
  const receipts = Array.from({ length: Math.max(1, copies) }, (_, copy) => directReceiptBytes(document, setup, { draw, drawer: copy === 0 }));
  const job = new Uint8Array(receipts.reduce((total, receipt) => total + receipt.length, 0));
  receipts.reduce((offset, receipt) => { job.set(receipt, offset); return offset + receipt.length; }, 0);
  await raw.send(rawTargetOf(printerName), job);
}
