// How a product record (from the service's suggestions, the cached catalogue or quick-add)
// becomes a cart line. Records arrive in several shapes: flat variant records, products with a
// `variants` list, and wrappers that keep the product under `product`.
import type { CartLine } from '../../money/cartLine';
import { firstNumber, firstText, isPresent, objectOf, type Fields } from './presentValue';

/** Text with something in it after trimming, and not the "-" that stands for unknown. */
function isUsefulText(value: unknown): boolean {
  if (value === undefined || value === null || typeof value === 'object') return false;
  const text = String(value).trim();
  return text !== '' && text !== '-';
}

function brandOf(record: Fields, product: Fields, garment: Fields): string {
  const candidates = [
    typeof record.brand === 'string' ? record.brand : undefined,
    objectOf(garment.brand).name,
    record.brandName,
    objectOf(product.brand).name,
  ];
  const found = candidates.find((value) => typeof value === 'string' && value.trim() !== '');
  return typeof found === 'string' ? found.trim() : '-';
}

/**
 * The record's own module data, completed with the descriptive fields the record carries, so
 * that a sale keeps them even when the line's columns are edited.
 */
function moduleDataOf(record: Fields, product: Fields, garment: Fields, variant: Fields): Fields {
  const moduleData: Fields = { ...objectOf(record.moduleData) };
  const unit = objectOf(product.unit);
  const candidates: [string, unknown[]][] = [
    ['hsn', [record.hsn, product.hsn, garment.hsn]],
    ['brand', [record.brand, objectOf(garment.brand).name, record.brandName, objectOf(product.brand).name]],
    ['category', [record.category, objectOf(product.category).name]],
    ['unit', [record.unit, unit.shortName, unit.name]],
    ['sku', [record.sku, product.sku]],
    ['designNo', [record.designNo, garment.designNo]],
    ['manufacturer', [record.manufacturer]],
    ['description', [record.description, product.description]],
    ['size', [record.size, objectOf(variant.size).name]],
    ['color', [record.color, objectOf(variant.color).name]],
    ['barcode', [record.barcode, variant.barcode, record.sku]],
    ['itemType', [record.itemType, product.itemType]],
  ];
  for (const [key, values] of candidates) {
    if (isUsefulText(moduleData[key])) continue;
    const found = values.find((value) => isPresent(value) && isUsefulText(value));
    if (found !== undefined) moduleData[key] = found;
  }
  return moduleData;
}

export function formatProduct(productRecord: unknown): CartLine {
  const record = objectOf(productRecord);
  const product = objectOf(record.product);
  const variant = objectOf(Array.isArray(record.variants) ? record.variants[0] : undefined);
  const garment = isPresent(record.garmentDetails) ? objectOf(record.garmentDetails) : objectOf(product.garmentDetails);
  const unit = objectOf(product.unit);
  return {
    id: firstText([variant.id, record.variantId, record.id], ''),
    productId: firstText([record.productId, record.id], ''),
    variantId: firstText([record.variantId, variant.id, record.id], ''),
    barcode: firstText([record.barcode, variant.barcode, record.sku], '-'),
    name: firstText([record.name, product.name], 'Unknown Item'),
    brand: brandOf(record, product, garment),
    category: firstText([record.category, objectOf(product.category).name], '-'),
    unit: firstText([record.unit, unit.shortName, unit.name], '-'),
    sku: firstText([record.sku, product.sku], '-'),
    itemType: firstText([record.itemType, product.itemType], 'GOODS'),
    description: firstText([record.description, product.description], ''),
    moduleData: moduleDataOf(record, product, garment, variant),
    size: firstText([record.size, objectOf(variant.size).name], '-'),
    color: firstText([record.color, objectOf(variant.color).name], '-'),
    mrp: firstNumber([record.mrp, variant.mrp, record.price], 0),
    rate: firstNumber([record.rate, variant.salePrice, variant.sellingPrice, record.salePrice, record.price], 0),
    qty: firstNumber([record.qty], 1),
    discountValue: firstNumber([record.discountValue], 0),
    taxRate: firstNumber([record.taxRate, product.taxRate, record.gstPercent], 0),
    hsn: firstText([record.hsn, product.hsn, garment.hsn], '-'),
  };
}

/**
 * A product of the catalogue (a search, a scan, a quick-add) as a line adding one unit: a
 * quantity the record carries is stock, never what the cashier sells.
 */
export function catalogueLine(productRecord: unknown): CartLine {
  return { ...formatProduct(productRecord), qty: 1 };
}

/** How much an added line puts on the bill: its own quantity when it has one, else 1. */
export function addedQuantity(line: { qty?: unknown }): number {
  return firstNumber([line.qty], 1);
}
