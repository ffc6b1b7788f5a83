// The rows of the quick-add grid: one new product each, the request it becomes, and the check
// that keeps half-typed rows from reaching the service. Pure: records in, records out.

export type ItemType = 'GOODS' | 'SERVICES';

/** A numeric cell holds its starting number until edited, then the text as typed. */
export type EnteredNumber = number | string;

export interface QuickAddRow {
  rowId: number;
  /** Empty: the barcode is assigned when the product is saved. */
  barcode: string;
  name: string;
  hsn: string;
  designNo: string;
  brand: string;
  category: string;
  unit: string;
  description: string;
  size: string;
  color: string;
  /** The item code a weighing scale prints inside its labels; empty for goods not weighed. */
  scaleCode: string;
  itemType: ItemType;
  gstPercent: number;
  qty: EnteredNumber;
  purchaseRate: EnteredNumber;
  mrp: EnteredNumber;
  saleRate: EnteredNumber;
  /** `manufacturer`, `sku` and the module's custom fields, by key. */
  moduleData: Record<string, string>;
}

export type QuickAddTextField = 'barcode' | 'name' | 'hsn' | 'designNo' | 'brand' | 'category' | 'unit' | 'description' | 'size' | 'color'
  | 'scaleCode';
export type QuickAddNumberField = 'qty' | 'purchaseRate' | 'mrp' | 'saleRate';

export interface QuickAddRequest {
  barcode: string;
  name: string;
  itemType: string;
  description: string;
  category: string;
  unit: string;
  brand: string;
  size: string;
  color: string;
  hsn: string;
  designNo: string;
  mrp: EnteredNumber;
  qty: EnteredNumber;
  purchaseRate: EnteredNumber;
  gstPercent: EnteredNumber;
  rate: EnteredNumber;
  moduleData: Record<string, unknown>;
  sku?: string;
  scaleCode?: string;
}

export const GST_PERCENTS = [0, 5, 12, 18];
export const STANDARD_SIZES = ['S', 'M', 'L', 'XL', 'XXL', 'FREE'];
export const STANDARD_COLORS = ['Black', 'White', 'Red', 'Blue', 'Navy', 'Grey', 'Pink'];

export const ROWS_INCOMPLETE = 'Item Name and Sale Rate are required for all rows.';
export const SOME_ROWS_FAILED = 'Some items failed to save. Please check for duplicate barcodes or missing data.';
export const QUICK_ADD_NETWORK_ERROR = 'Network error.';

export function newQuickAddRow(rowId: number, barcode = ''): QuickAddRow {
  return {
    rowId, barcode, name: '', hsn: '', designNo: '', brand: '', category: '', unit: '', description: '', size: '', color: '', scaleCode: '',
    itemType: 'GOODS', gstPercent: 0, qty: 1, purchaseRate: 0, mrp: 0, saleRate: 0, moduleData: {},
  };
}

export function duplicateRow(row: QuickAddRow, rowId: number): QuickAddRow {
  return { ...row, rowId, moduleData: { ...row.moduleData } };
}

/** The other rows stay; the only row is never removed, so the grid always has one to type in. */
export function withoutRow(rows: QuickAddRow[], rowId: number): QuickAddRow[] {
  return rows.length <= 1 ? rows : rows.filter((row) => row.rowId !== rowId);
}

function isBlank(value: EnteredNumber | string): boolean {
  return String(value).trim() === '';
}

/** Every row needs a name and a sale rate other than zero. */
export function rowsAreComplete(rows: QuickAddRow[]): boolean {
  return rows.every((row) => !isBlank(row.name) && !isBlank(row.saleRate) && Number(row.saleRate) !== 0);
}

/** Sizes are printed on labels in capitals. */
export function sizeEntry(text: string): string {
  return text.toUpperCase();
}

export function colorEntry(text: string): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1).toLowerCase() : text;
}

// The service and the product lists look for these in the module data as well.
const FIELDS_COPIED_TO_MODULE_DATA = ['hsn', 'designNo', 'brand', 'category', 'unit', 'description', 'itemType'] as const;

export function quickAddRequest(row: QuickAddRow): QuickAddRequest {
  const moduleData: Record<string, unknown> = { ...row.moduleData };
  for (const field of FIELDS_COPIED_TO_MODULE_DATA) {
    if (!isBlank(row[field])) moduleData[field] = row[field];
  }
  return {
    barcode: row.barcode, name: row.name, itemType: row.itemType, description: row.description, category: row.category,
    unit: row.unit, brand: row.brand, size: row.size, color: row.color, hsn: row.hsn, designNo: row.designNo,
    mrp: row.mrp, qty: row.qty, purchaseRate: row.purchaseRate, gstPercent: row.gstPercent, rate: row.saleRate, moduleData,
    ...(row.scaleCode.trim() ? { scaleCode: row.scaleCode.trim() } : {}),
  };
}
