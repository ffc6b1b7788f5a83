// The e-invoice details of a registered B2B bill: the IRN, the acknowledgement and the signed
// QR text the invoice registration portal returned. The signed text is printed exactly as
// given: a tax officer's phone checks its signature, so one changed character spoils it.

export interface EInvoiceDetails {
  irn: string;
  ackNo: string;
  ackDate: string;
  signedQrCode: string;
}

export interface EInvoiceFields {
  irn?: unknown;
  ackNo?: unknown;
  ackDate?: unknown;
  signedQrCode?: unknown;
}

function textOf(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

/** The bill's e-invoice details, or null for a bill without an IRN. */
export function eInvoiceOf(bill: EInvoiceFields | null | undefined): EInvoiceDetails | null {
  const irn = textOf(bill?.irn).trim();
  if (!irn) return null;
  return { irn, ackNo: textOf(bill?.ackNo).trim(), ackDate: textOf(bill?.ackDate).trim(), signedQrCode: textOf(bill?.signedQrCode) };
}

/** The four fields to carry on a bill record; none for a bill without an IRN. */
export function eInvoiceFields(bill: EInvoiceFields | null | undefined): EInvoiceFields {
  const details = eInvoiceOf(bill);
  return details ? { ...details } : {};
}
