// The records one bill is built from.

/** How a discount value is read: rupees, or percent of the amount it applies to. */
export type DiscountMode = 'amount' | 'percent';

export interface CartLine {
  /** Identity within the cart, for editing and removing the line. */
  id: string;
  /** Service ids, or temp ids for records created offline. */
  productId: string;
  variantId: string;
  barcode: string;
  name: string;
  brand: string;
  category: string;
  unit: string;
  sku: string;
  size: string;
  color: string;
  hsn: string;
  itemType?: string;
  description?: string;
  /** One unit, in rupees. */
  mrp: number;
  /** One unit, in rupees, GST included. */
  rate: number;
  /** May be fractional, zero or negative. */
  qty: number;
  /** Rupees or percent of the line gross, by the bill's line discount mode. */
  discountValue: number;
  /** GST percent; 0 means no tax. */
  taxRate: number;
  moduleData: Record<string, unknown>;
  /** Carried by lines restored from an offline draft; read only when discounts are read back. */
  discountAmount?: number;
  discountRs?: number;
  taxAmount?: number;
}

/** The numeric fields of a line as they may arrive: typed text, stored numbers or nothing. */
export interface LineAmounts {
  mrp?: unknown;
  rate?: unknown;
  qty?: unknown;
  discountValue?: unknown;
  taxRate?: unknown;
}

export type PaymentModeName = 'Paytm' | 'Card' | 'UPI' | 'Credit Note';

export interface PaymentMode {
  /** Creation time in milliseconds. */
  id: number;
  mode: PaymentModeName;
  /** As typed; empty when just added. */
  amount: string;
  /**
   * A UPI payment is pending until the cashier has seen the money arrive and confirms it: a
   * QR shown or printed proves nothing. Other modes need no confirmation.
   */
  confirmed?: boolean;
  /** The credit note of an exchange that settles this part of the bill. */
  creditNoteNumber?: string;
}
