// How product and customer records of the billing service become rows of the offline cache.
// The row's columns are what the cache searches and sorts on; the payload keeps the record
// whole, because the billing screens read the record back, fields no column holds included.
import { readJsonObject } from './jsonObject';

export type ServiceRecord = Record<string, unknown>;

export interface ProductRow {
  variant_id: string | null;
  product_id: string | null;
  org_id: string;
  module_code: string;
  barcode: string;
  name: string;
  brand: string;
  category: string;
  unit: string;
  size: string;
  color: string;
  rate: number;
  mrp: number;
  stock: number;
  tax_rate: number;
  hsn: string;
  scale_code: string;
  module_data: string;
  server_updated_at: string;
  payload: string;
}

export interface CustomerRow {
  id: string | null;
  org_id: string;
  module_code: string;
  name: string;
  phone: string;
  email: string;
  gstin: string;
  customer_type: string;
  server_updated_at: string;
  payload: string;
}

function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

/** The first value that is present and not empty text, or undefined. */
function firstPresent(...values: unknown[]): unknown {
  return values.find(isPresent);
}

function textOf(value: unknown): string {
  if (!isPresent(value)) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

function keyOf(value: unknown): string | null {
  return isPresent(value) ? textOf(value) : null;
}

/** A number, or 0 for anything that does not read as one. */
function numberOf(value: unknown): number {
  if (!isPresent(value)) return 0;
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

/** The record itself and its text as received: a record may arrive as JSON text. */
function recordAndText(record: ServiceRecord | string): [ServiceRecord, string] {
  // Text that is not a record gives a row without keys, which the database then refuses.
  if (typeof record === 'string') return [readJsonObject(record) ?? {}, record];
  return [record, JSON.stringify(record)];
}

export function productRow(record: ServiceRecord | string, orgId: string, moduleCode: string): ProductRow {
  const [product, payload] = recordAndText(record);
  // A rate of 0 means the product has no rate of its own: the sale price stands in.
  const rate = numberOf(product.rate) !== 0 ? product.rate : product.salePrice;
  return {
    variant_id: keyOf(firstPresent(product.variantId, product.id)),
    product_id: keyOf(firstPresent(product.productId, product.id)),
    org_id: orgId,
    module_code: moduleCode,
    barcode: textOf(product.barcode),
    name: textOf(product.name),
    brand: textOf(product.brand),
    category: textOf(product.category),
    unit: textOf(product.unit),
    size: textOf(product.size),
    color: textOf(product.color),
    rate: numberOf(rate),
    mrp: numberOf(product.mrp),
    stock: numberOf(product.stock),
    tax_rate: numberOf(firstPresent(product.gstPercent, product.taxRate)),
    hsn: textOf(product.hsn),
    scale_code: textOf(product.scaleCode).trim(),
    module_data: product.moduleData === undefined || product.moduleData === null ? '{}' : JSON.stringify(product.moduleData),
    server_updated_at: textOf(product.serverUpdatedAt),
    payload,
  };
}

export function customerRow(record: ServiceRecord | string, orgId: string, moduleCode: string): CustomerRow {
  const [customer, payload] = recordAndText(record);
  return {
    id: keyOf(customer.id),
    org_id: orgId,
    module_code: moduleCode,
    name: textOf(customer.name),
    phone: textOf(customer.phone),
    email: textOf(customer.email),
    gstin: textOf(customer.gstin),
    customer_type: textOf(customer.customerType) || 'retail',
    server_updated_at: textOf(customer.serverUpdatedAt),
    payload,
  };
}
