// The names under which this terminal keeps its own printing choices. They live beside the session
// because the session restores them from their durable copy at start, as it does the workspace.
export const RECEIPT_PRINTER_KEY = 'tavorin_receipt_printer';
export const A4_PRINTER_KEY = 'tavorin_a4_printer';
export const LAST_PRINTED_BILL_KEY = 'tavorin_last_printed_bill';
/** Read by the host too: it sends raw jobs only to the addresses listed here. */
export const NETWORK_PRINTERS_KEY = 'tavorin_network_printers';
export const RECEIPT_SETUPS_KEY = 'tavorin_receipt_printer_setups';
/** "on" when SAVE & PRINT shows the print dialog even though a receipt printer is picked. */
export const PRINT_PREVIEW_KEY = 'tavorin_print_preview';

/**
 * What this terminal keeps for itself about printing, restored from its durable copy at start
 * like the session: a choice cleared before a crash stays cleared.
 */
export const TERMINAL_PRINT_KEYS = [
  RECEIPT_PRINTER_KEY, A4_PRINTER_KEY, LAST_PRINTED_BILL_KEY, NETWORK_PRINTERS_KEY, RECEIPT_SETUPS_KEY, PRINT_PREVIEW_KEY,
] as const;
