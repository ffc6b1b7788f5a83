// Which columns the universal billing grid shows: the module setup says which fields the module
// uses and which of them the organisation bills with; the cashier may show or hide more, and
// that choice is kept per workspace. Pure: the stored choice comes in as text.
import type { ColumnDefinition, CustomFieldDefinition } from '../quickAdd/quickAddColumns';

export interface CatalogueColumn {
  id: string;
  label: string;
  mandatory: boolean;
}

const entry = (id: string, label: string, mandatory = false): CatalogueColumn => ({ id, label, mandatory });

export const COLUMN_CATALOGUE: readonly CatalogueColumn[] = [
  entry('barcode', 'Barcode', true),
  entry('name', 'Item Name', true),
  entry('qty', 'Qty', true),
  entry('rate', 'Rate', true),
  entry('gstPercent', 'GST %', true),
  entry('salePrice', 'Sale Price', true),
  entry('netTotal', 'Net Total', true),
  entry('itemType', 'Item Type'),
  entry('description', 'Description'),
  entry('sku', 'SKU'),
  entry('hsn', 'HSN'),
  entry('category', 'Category'),
  entry('brand', 'Brand'),
  entry('manufacturer', 'Manufacturer'),
  entry('designNo', 'Design No'),
  entry('size', 'Size'),
  entry('color', 'Color'),
  entry('unit', 'Unit'),
  entry('trackStocks', 'Stock Tracking'),
  entry('minStock', 'Min Stock'),
  entry('gstAmount', 'GST Amount'),
  entry('netRate', 'Net Rate'),
  entry('mrp', 'MRP'),
  entry('wholesalePrice', 'Wholesale Price'),
  entry('discount', 'Discount'),
];

/** Always shown, never removable. "rate" is mandatory but shown only when chosen. */
export const CORE_COLUMNS: readonly string[] = ['barcode', 'name', 'qty', 'gstPercent', 'salePrice', 'netTotal'];
export const DEFAULT_BILLING_COLUMNS: readonly string[] = [...CORE_COLUMNS, 'category', 'brand', 'unit', 'discount', 'mrp'];

const MANDATORY_COLUMNS = COLUMN_CATALOGUE.filter((column) => column.mandatory).map((column) => column.id);
const catalogueEntry = (id: string) => COLUMN_CATALOGUE.find((column) => column.id === id);

/** The column choice of a workspace in the web view's storage. */
export function columnChoiceKey(orgId: string, moduleCode: string): string {
  return orgId && moduleCode ? `tavorin_universal_billing_cols_${orgId}_${moduleCode}` : 'tavorin_universal_billing_cols';
}

export interface UniversalColumnState {
  activeSystemFields: string[];
  activeCustomFields: CustomFieldDefinition[];
  /** The "Billing Columns" menu, in menu order. */
  configuredBillingColumns: string[];
  /** The grid's columns, in grid order. */
  visibleColumns: string[];
  /** The quick-add dialog's columns. */
  purchasePopupColumns: ColumnDefinition[];
}

export function initialColumnState(): UniversalColumnState {
  return {
    activeSystemFields: [],
    activeCustomFields: [],
    configuredBillingColumns: [...CORE_COLUMNS],
    visibleColumns: [...CORE_COLUMNS],
    purchasePopupColumns: [],
  };
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/** Ids once each, first occurrence kept; only text ids count. */
function unique(...lists: readonly unknown[][]): string[] {
  const ids: string[] = [];
  for (const list of lists) {
    for (const id of list) if (typeof id === 'string' && id !== '' && !ids.includes(id)) ids.push(id);
  }
  return ids;
}

const within = (ids: readonly string[], allowed: readonly string[]) => ids.filter((id) => allowed.includes(id));

/** The order's ids that are in `ids`, in its order, then the ids it lacks; `ids` as they are without an order. */
function ordered(ids: readonly string[], order: unknown): string[] {
  if (!Array.isArray(order) || order.length === 0) return [...ids];
  const first = within(unique(order), ids);
  return [...first, ...ids.filter((id) => !first.includes(id))];
}

/** The stored id list, or null when nothing readable as a list is stored. */
export function readColumnChoice(text: string | null | undefined): unknown[] | null {
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

function customFieldsOf(value: unknown): CustomFieldDefinition[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((field) => typeof record(field).key === 'string' && record(field).key !== '')
    .map((field) => ({ ...record(field), source: 'custom' }) as CustomFieldDefinition);
}

/** The column state a module setup gives, with the cashier's stored choice for this workspace. */
export function applyModuleSetup(setup: unknown, storedChoice: string | null | undefined): UniversalColumnState {
  const blueprint = record(record(setup).blueprint);
  const preferences = record(record(setup).preferences);
  const activeSystemFields = Array.isArray(blueprint.systemFields) ? unique(blueprint.systemFields) : [];
  const activeCustomFields = customFieldsOf(blueprint.customFields);
  const customKeys = unique(activeCustomFields.map((field) => field.key));

  const available = unique([...CORE_COLUMNS], ['rate'], activeSystemFields, customKeys);
  const selected = within(unique(Array.isArray(preferences.billingSelectedColumns) ? preferences.billingSelectedColumns : [...DEFAULT_BILLING_COLUMNS]), available);
  const chosen = within(unique([...CORE_COLUMNS], selected), available);
  const billingOrder = preferences.billingColumnOrder;
  const configuredBillingColumns = Array.isArray(billingOrder) && billingOrder.length > 0
    ? ordered(chosen, billingOrder)
    : [...within(DEFAULT_BILLING_COLUMNS, chosen), ...chosen.filter((id) => !DEFAULT_BILLING_COLUMNS.includes(id))];

  const saved = readColumnChoice(storedChoice);
  const visibleColumns = saved ? within(unique([...CORE_COLUMNS], saved), available) : configuredBillingColumns;

  const pool = unique(MANDATORY_COLUMNS, activeSystemFields, customKeys);
  const picked = Array.isArray(preferences.selectedColumns) ? within(unique(preferences.selectedColumns), pool) : [];
  const base = picked.length > 0 ? unique(MANDATORY_COLUMNS, picked) : pool;
  const purchasePopupColumns = ordered(base, preferences.columnOrder).flatMap((id): ColumnDefinition[] => {
    if (catalogueEntry(id)) return [{ source: 'system', id }];
    const custom = activeCustomFields.find((field) => field.key === id);
    return custom ? [custom] : [];
  });

  return { activeSystemFields, activeCustomFields, configuredBillingColumns, visibleColumns, purchasePopupColumns };
}

export interface BillingColumn {
  id: string;
  label: string;
  custom: boolean;
}

type ModuleFields = Pick<UniversalColumnState, 'activeSystemFields' | 'activeCustomFields'>;

/** A catalogue column (in the grid only one the module may use), or one of the custom fields; null for anything else. */
function columnOf(id: string, state: ModuleFields, usableOnly: boolean): BillingColumn | null {
  const system = catalogueEntry(id);
  if (system && (!usableOnly || system.mandatory || state.activeSystemFields.includes(id))) return { id, label: system.label, custom: false };
  const custom = state.activeCustomFields.find((field) => field.key === id);
  return custom ? { id, label: custom.name || custom.key, custom: true } : null;
}

function columnsOf(ids: readonly string[], state: ModuleFields, usableOnly: boolean): BillingColumn[] {
  return ids.map((id) => columnOf(id, state, usableOnly)).filter((column): column is BillingColumn => column !== null);
}

export function gridColumns(state: UniversalColumnState): BillingColumn[] {
  return columnsOf(state.visibleColumns, state, true);
}

/** The menu names every configured column, by its catalogue label or custom field name. */
export function menuColumns(state: UniversalColumnState): BillingColumn[] {
  return columnsOf(state.configuredBillingColumns, state, false);
}

/** A shown column is hidden, a hidden one shown at the end; core columns stay where they are. */
export function toggleColumn(visibleColumns: readonly string[], id: string): string[] {
  if (CORE_COLUMNS.includes(id)) return [...visibleColumns];
  const rest = visibleColumns.includes(id) ? visibleColumns.filter((column) => column !== id) : [...visibleColumns, id];
  return unique([...CORE_COLUMNS], rest);
}

const WIDTH_BOUNDS: Record<string, [min: number, share: number, max: number]> = {
  name: [110, 0.18, 220],
  brand: [82, 0.12, 150],
  barcode: [82, 0.09, 120],
  qty: [54, 0.06, 76],
  gstPercent: [58, 0.06, 82],
  discount: [70, 0.07, 96],
  rate: [70, 0.07, 96],
  gstAmount: [70, 0.07, 96],
  mrp: [66, 0.07, 90],
  salePrice: [74, 0.08, 104],
  netTotal: [78, 0.08, 110],
  unit: [62, 0.07, 92],
};
const OTHER_WIDTH: [number, number, number] = [76, 0.1, 130];

/** A column's share of the window, kept within its bounds. */
export function columnWidth(id: string, windowWidth: number): number {
  const [min, share, max] = WIDTH_BOUNDS[id] ?? OTHER_WIDTH;
  return Math.min(max, Math.max(min, windowWidth * share));
}

// A custom field key such as "constructor" must not read what every object inherits.
function ownValue(values: Record<string, unknown>, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(values, key) ? values[key] : undefined;
}

function shownText(value: unknown): string | null {
  if (value === undefined || value === null || value === '' || value === 0 || value === false) return null;
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** The text of a column with no cell of its own: the line's field, else its module data; "-" when there is none. */
export function lineFieldText(line: Record<string, unknown>, id: string): string {
  const moduleData = record(line.moduleData);
  return shownText(ownValue(line, id)) ?? shownText(ownValue(moduleData, id)) ?? '-';
}
