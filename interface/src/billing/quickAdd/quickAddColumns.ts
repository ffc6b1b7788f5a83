// Which columns the quick-add grid shows, with their headers and widths: the garment screen's
// fixed set, or the universal screen's configured columns, always with the five a product
// cannot be created without.
import { isGarmentContext, isUniversalContext, resolveRoute } from '../../session/moduleCatalogue';

/** "none": a module of neither family; it uses the universal attribute paths but nothing universal-only. */
export type QuickAddContext = 'garment' | 'universal' | 'none';

export interface SystemColumnDefinition {
  source: 'system';
  id: string;
}

export interface CustomFieldDefinition {
  source: 'custom';
  key: string;
  name?: string | null;
  type?: string | null;
  options?: unknown[] | null;
}

export type ColumnDefinition = SystemColumnDefinition | CustomFieldDefinition;

export interface QuickAddColumn {
  /** The row field, or the custom field's key. */
  id: string;
  label: string;
  width: number;
  custom?: CustomFieldDefinition;
}

const SYSTEM_FIELDS: Record<string, { label: string; width: number }> = {
  barcode: { label: 'Barcode', width: 150 },
  name: { label: 'Item Name *', width: 240 },
  hsn: { label: 'HSN', width: 120 },
  designNo: { label: 'Design No', width: 140 },
  brand: { label: 'Brand', width: 150 },
  manufacturer: { label: 'Manufacturer', width: 150 },
  sku: { label: 'SKU', width: 130 },
  category: { label: 'Category', width: 150 },
  unit: { label: 'Unit', width: 100 },
  itemType: { label: 'Item Type', width: 120 },
  description: { label: 'Description', width: 220 },
  size: { label: 'Size', width: 90 },
  color: { label: 'Color', width: 120 },
  gstPercent: { label: 'GST %', width: 90 },
  qty: { label: 'Qty', width: 80 },
  purchaseRate: { label: 'Purchase Rate', width: 140 },
  mrp: { label: 'MRP', width: 110 },
  saleRate: { label: 'Sale Rate *', width: 130 },
  scaleCode: { label: 'Scale Code', width: 110 },
};

const CUSTOM_FIELD_WIDTH = 150;
export const ROW_NUMBER_WIDTH = 56;

// The billing columns call the purchase price "rate" and the sale price "salePrice"; other
// system columns (net total, discounts) have no place in a new product.
const FIELD_OF_SYSTEM_COLUMN = new Map<string, string>([
  ...['barcode', 'name', 'hsn', 'designNo', 'brand', 'manufacturer', 'sku', 'category', 'unit', 'itemType', 'description', 'size',
    'color', 'gstPercent', 'qty', 'mrp', 'scaleCode'].map((id): [string, string] => [id, id]),
  ['rate', 'purchaseRate'],
  ['salePrice', 'saleRate'],
]);

const DEFAULT_FIELDS = ['barcode', 'name', 'hsn', 'designNo', 'brand', 'category', 'unit', 'size', 'color', 'gstPercent', 'qty', 'purchaseRate', 'mrp', 'saleRate',
  'scaleCode'];
// Garments are never sold by weight.
const NOT_FOR_GARMENTS = ['unit', 'scaleCode'];
const REQUIRED_FIELDS = ['barcode', 'name', 'qty', 'purchaseRate', 'saleRate'];
const ALWAYS_SUGGESTED_KEYS = ['manufacturer', 'sku', 'description'];

export function quickAddContext(routePath: string, moduleCode: string): QuickAddContext {
  const resolved = resolveRoute(routePath, moduleCode);
  if (isGarmentContext(resolved, moduleCode)) return 'garment';
  return isUniversalContext(resolved, moduleCode) ? 'universal' : 'none';
}

export function customFieldLabel(field: CustomFieldDefinition): string {
  return field.name || field.key;
}

function systemColumn(id: string): QuickAddColumn {
  return { id, ...SYSTEM_FIELDS[id] };
}

function configuredColumn(definition: ColumnDefinition): QuickAddColumn | null {
  if (definition.source === 'custom') {
    return definition.key ? { id: definition.key, label: customFieldLabel(definition), width: CUSTOM_FIELD_WIDTH, custom: definition } : null;
  }
  const field = FIELD_OF_SYSTEM_COLUMN.get(definition.id);
  return field ? systemColumn(field) : null;
}

export function visibleColumns(columnConfig: ColumnDefinition[] | null | undefined, context: QuickAddContext): QuickAddColumn[] {
  const configured = (columnConfig ?? []).map(configuredColumn).filter((column): column is QuickAddColumn => column !== null);
  const start = configured.length > 0
    ? configured
    : DEFAULT_FIELDS.filter((id) => context !== 'garment' || !NOT_FOR_GARMENTS.includes(id)).map(systemColumn);
  const columns = [...start, ...REQUIRED_FIELDS.filter((id) => !start.some((column) => column.id === id)).map(systemColumn)];
  return columns.filter((column, index) => columns.findIndex((other) => other.id === column.id) === index);
}

export function gridWidth(columns: QuickAddColumn[]): number {
  return columns.reduce((sum, column) => sum + column.width, ROW_NUMBER_WIDTH);
}

/** The keys whose values the service is asked to suggest. */
export function suggestionKeysOf(columnConfig: ColumnDefinition[] | null | undefined, context: QuickAddContext): string[] {
  const keys = (columnConfig ?? []).map((definition) => (definition.source === 'custom' ? definition.key : definition.id));
  if (context === 'universal') keys.push(...ALWAYS_SUGGESTED_KEYS);
  return [...new Set(keys.filter((key) => typeof key === 'string' && key !== ''))];
}

export function customFieldsOf(columnConfig: ColumnDefinition[] | null | undefined): CustomFieldDefinition[] {
  return (columnConfig ?? []).filter((definition): definition is CustomFieldDefinition => definition.source === 'custom');
}
