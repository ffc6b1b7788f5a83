// A saved bill put back on the billing screen: a draft parked offline (its lines kept as they
// were saved), a draft parked on the billing service, or an invoice opened for editing (lines
// as the service reports them, naming their product and variant).
import { platform } from '../../platform';
import { apiClient } from '../../session/serviceClient';
import { salePath } from '../../session/serviceEndpoints';
import { failureMessage } from '../../session/failureMessage';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import type { BillState, LoadedDraft } from '../controller/billState';
import type { CartLine, DiscountMode } from '../../money/cartLine';
import { isOfflineDraft, readBackDiscounts, readBackLineDiscount } from '../controller/discountReadBack';
import { firstNumber, firstText, objectOf, type Fields } from '../controller/presentValue';
import { readNumber } from '../../money/readNumber';
import type { CustomerRecord } from '../save/salePayload';

/** An offline draft as the drafts store resolves it, or a bill from the billing service. */
export interface SavedBill {
  id?: unknown;
  invoiceNumber?: unknown;
  status?: unknown;
  isLocalDraft?: unknown;
  invoiceType?: unknown;
  customerGstin?: unknown;
  customer?: CustomerRecord | null;
  localCart?: Fields[] | null;
  items?: Fields[] | null;
  tableDiscountMode?: unknown;
  globalDiscountType?: unknown;
  globalDiscountAmt?: unknown;
  globalDiscountValue?: unknown;
  [field: string]: unknown;
}

export type LoadedBill = Pick<BillState,
  'invoiceType' | 'customerGstin' | 'selectedCustomer' | 'customerNameInput' | 'mobileNo' | 'invoiceNumber'
  | 'globalDiscount' | 'globalDiscountType' | 'loadedDraft' | 'tableDiscountMode' | 'cart'>;

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** A GSTIN on the bill or its customer makes it a tax invoice, whatever type it was saved as. */
function invoiceTypeOf(bill: SavedBill): Pick<LoadedBill, 'invoiceType' | 'customerGstin'> {
  const gstin = textOf(bill.customerGstin) || textOf(bill.customer?.gstin);
  if (textOf(bill.invoiceType).toUpperCase() === 'B2B' || gstin.trim() !== '') return { invoiceType: 'B2B', customerGstin: gstin };
  return { invoiceType: 'B2C', customerGstin: '' };
}

// An offline draft's customer without an id was typed, never chosen: it is shown, not selected.
function customerOf(bill: SavedBill, offline: boolean): Pick<LoadedBill, 'selectedCustomer' | 'customerNameInput' | 'mobileNo'> {
  const customer = bill.customer;
  if (!customer) return { selectedCustomer: null, customerNameInput: '', mobileNo: '' };
  return {
    selectedCustomer: offline && !customer.id ? null : customer,
    customerNameInput: textOf(customer.name),
    mobileNo: textOf(customer.phone),
  };
}

function loadedDraftOf(bill: SavedBill, offline: boolean): LoadedDraft | null {
  if (!offline && bill.status !== 'draft') return null;
  return { id: textOf(bill.id), invoiceNumber: textOf(bill.invoiceNumber), isOffline: offline };
}

/** A line of a bill from the service, with the product and variant it names. */
export function serviceLineToCartLine(line: Fields, lineId: string, discountMode: DiscountMode = 'amount'): CartLine {
  const product = objectOf(line.product);
  const variant = objectOf(line.variant);
  const moduleData = objectOf(line.moduleData);
  const unit = objectOf(product.unit);
  return {
    id: lineId,
    productId: textOf(line.productId),
    variantId: textOf(line.productVariantId),
    barcode: firstText([variant.barcode, moduleData.barcode, product.sku], '-'),
    name: firstText([product.name, moduleData.name], 'Unknown Item'),
    brand: firstText([objectOf(product.brand).name, objectOf(objectOf(product.garmentDetails).brand).name, moduleData.brand], '-'),
    size: firstText([objectOf(variant.size).name, moduleData.size], '-'),
    color: firstText([objectOf(variant.color).name, moduleData.color], '-'),
    category: firstText([objectOf(product.category).name, moduleData.category], '-'),
    unit: firstText([unit.shortName, unit.name, moduleData.unit], '-'),
    sku: firstText([product.sku, moduleData.sku], '-'),
    mrp: firstNumber([variant.mrp, product.price], 0),
    rate: readNumber(line.price),
    qty: readNumber(line.quantity),
    discountValue: readBackLineDiscount(line, false, discountMode),
    taxRate: firstNumber([product.taxRate], 0),
    hsn: firstText([product.hsn, moduleData.hsn], '-'),
    moduleData,
  };
}

function offlineLine(line: Fields, newLineId: () => string): CartLine {
  return { ...(line as unknown as CartLine), id: textOf(line.id) || newLineId(), discountValue: readBackLineDiscount(line, true) };
}

/**
 * The bill state a saved bill comes back as. The cash, payment modes, search texts, barcode
 * and date are not part of it: the cash follows the net again once the lines are back.
 */
export function loadedBill(bill: SavedBill, current: Pick<BillState, 'globalDiscountType'>, newLineId: () => string): LoadedBill {
  const offline = isOfflineDraft(bill);
  const discounts = readBackDiscounts(bill);
  const lines = (offline ? bill.localCart : bill.items) ?? [];
  return {
    ...invoiceTypeOf(bill),
    ...customerOf(bill, offline),
    invoiceNumber: textOf(bill.invoiceNumber),
    globalDiscount: discounts.globalDiscount,
    // Without an extra discount there is no type to restore.
    globalDiscountType: readNumber(bill.globalDiscountAmt) > 0 ? discounts.globalDiscountType : current.globalDiscountType,
    loadedDraft: loadedDraftOf(bill, offline),
    tableDiscountMode: discounts.tableDiscountMode,
    cart: lines.map((line) => (offline ? offlineLine(line, newLineId) : serviceLineToCartLine(line, newLineId(), discounts.tableDiscountMode))),
  };
}

/** A deleted draft that is the bill on screen, by its id or its number. */
export function isBillOnScreen(deleted: { id?: unknown; invoiceNumber?: unknown } | null | undefined,
  loadedDraft: LoadedDraft | null, invoiceNumber: string): boolean {
  if (!deleted) return false;
  const id = textOf(deleted.id);
  const number = textOf(deleted.invoiceNumber);
  if (loadedDraft && id !== '' && id === loadedDraft.id) return true;
  return number !== '' && (number === loadedDraft?.invoiceNumber || number === invoiceNumber);
}

/** The invoice to edit, or null when the service cannot give it (the bill then stays empty). */
export async function loadInvoiceForEditing(
  id: string,
  services: TerminalServices = { platform: platform(), client: apiClient },
): Promise<SavedBill | null> {
  try {
    const reply = (await services.client().get<{ success?: unknown; data?: SavedBill; message?: unknown }>(salePath(readSession().moduleCode, id))).data;
    if (reply?.success === true && reply.data) return reply.data;
    console.warn('Failed to load invoice for editing', typeof reply?.message === 'string' ? reply.message : '');
  } catch (failure) {
    console.warn('Failed to load invoice for editing', failureMessage(failure));
  }
  return null;
}
