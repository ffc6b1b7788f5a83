// A product quick-added while the service is out of reach: the request as it will be uploaded
// and the record the cache and the bill use meanwhile. Pure: records in, records out.
import type { QuickAddRequest } from './quickAddRows';

export interface OfflineProductRecord {
  [field: string]: unknown;
  id: string;
  variantId: string;
  productId: string;
  barcode: string;
  name: string;
  brand: string;
  category: string;
  unit: string;
  size: string;
  color: string;
  mrp: number;
  rate: number;
  salePrice: number;
  purchaseRate: number;
  gstPercent: number;
  taxRate: number;
  /** The opening quantity: what the shop has, not what a bill sells. */
  stock: number;
  discountValue: number;
  hsn: string;
  itemType: string;
  description: string;
  sku: string;
  designNo: string;
  scaleCode: string;
  moduleData: Record<string, unknown>;
}

export interface TempProductIds {
  productId: string;
  variantId: string;
}

/** A number typed or given; nothing, blank or not a number is 0, so the fallbacks below apply. */
function amountOf(value: unknown): number {
  const amount = Number(value);
  return value === null || value === undefined || String(value).trim() === '' || !Number.isFinite(amount) ? 0 : amount;
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** The request as uploaded later: with its barcode, which the module data and the SKU carry as well. */
export function offlineQuickAddBody(request: QuickAddRequest, barcode: string): QuickAddRequest {
  const moduleData = request.moduleData ?? {};
  const sku = textOf(moduleData.sku) || textOf(request.sku) || barcode;
  return { ...request, barcode, moduleData: { ...moduleData, barcode, sku } };
}

// Blank attributes read "-" as the service's own records do, so cached rows look alike.
const orDash = (value: unknown) => textOf(value) || '-';

export function offlineProductRecord(body: QuickAddRequest, ids: TempProductIds): OfflineProductRecord {
  const rate = amountOf(body.rate);
  const gstPercent = amountOf(body.gstPercent);
  const stock = amountOf(body.qty) || 1;
  return {
    id: ids.variantId,
    variantId: ids.variantId,
    productId: ids.productId,
    barcode: textOf(body.barcode),
    name: textOf(body.name),
    brand: orDash(body.brand),
    category: orDash(body.category),
    unit: orDash(body.unit),
    size: orDash(body.size),
    color: orDash(body.color),
    mrp: amountOf(body.mrp) || rate,
    rate,
    salePrice: rate,
    purchaseRate: amountOf(body.purchaseRate) || rate,
    gstPercent,
    taxRate: gstPercent,
    stock,
    discountValue: 0,
    hsn: textOf(body.hsn),
    itemType: textOf(body.itemType) || 'GOODS',
    description: textOf(body.description),
    sku: textOf(body.barcode),
    designNo: textOf(body.designNo),
    scaleCode: textOf(body.scaleCode),
    moduleData: body.moduleData ?? {},
  };
}
