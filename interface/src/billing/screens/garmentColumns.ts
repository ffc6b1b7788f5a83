// The garment grid's fixed columns and the cashier's choice among them, one choice for every
// workspace on this terminal. Pure: the stored choice comes in and goes out as text.

export interface GarmentColumn {
  id: string;
  header: string;
  /** Preferred width in px; none for the item name, which takes the rest. */
  width?: number;
  align: 'left' | 'center';
  locked: boolean;
  /** Text that may wrap onto a second line, so the whole line fits the window's width. */
  wrap: boolean;
}

const column = (id: string, header: string, width: number | undefined, align: 'left' | 'center', locked = false, wrap = false): GarmentColumn => (
  { id, header, width, align, locked, wrap });

// Narrow enough that all ten columns and the line amount fit beside the summary panel at the
// window's default 1280 x 800; names, brands, sizes and colours wrap instead of pushing.
export const GARMENT_COLUMNS: readonly GarmentColumn[] = [
  column('barcode', 'Barcode', 100, 'left', true),
  column('name', 'Item', undefined, 'left', true, true),
  column('brand', 'Brand', 72, 'left', false, true),
  column('size', 'Size', 44, 'center', false, true),
  column('color', 'Color', 56, 'center', false, true),
  column('qty', 'QTY', 50, 'center', true),
  column('mrp', 'MRP', 56, 'center'),
  column('rate', 'Rate', 56, 'center'),
  column('discount', 'Discount', 84, 'center'),
  column('netTotal', 'Net.Amt', 86, 'center', true),
];

export const GARMENT_COLUMN_CHOICE_KEY = 'tavorin_desktop_garment_billing_cols';

const ALL_IDS = GARMENT_COLUMNS.map((garmentColumn) => garmentColumn.id);
const LOCKED_IDS = GARMENT_COLUMNS.filter((garmentColumn) => garmentColumn.locked).map((garmentColumn) => garmentColumn.id);

/** The shown column ids, in the fixed order: the stored list when there is one, else all ten. */
export function readGarmentColumnChoice(stored: string | null | undefined): string[] {
  let parsed: unknown = null;
  try {
    parsed = stored ? JSON.parse(stored) : null;
  } catch {
    parsed = null;
  }
  if (!Array.isArray(parsed)) return [...ALL_IDS];
  return ALL_IDS.filter((id) => LOCKED_IDS.includes(id) || parsed.includes(id));
}

/** The shown set after a click on a column in the menu; locked columns do not move. */
export function toggleGarmentColumn(shown: readonly string[], id: string): string[] {
  if (LOCKED_IDS.includes(id) || !ALL_IDS.includes(id)) return [...shown];
  const next = shown.includes(id) ? shown.filter((shownId) => shownId !== id) : [...shown, id];
  return ALL_IDS.filter((columnId) => LOCKED_IDS.includes(columnId) || next.includes(columnId));
}

export function shownGarmentColumns(shown: readonly string[]): GarmentColumn[] {
  return GARMENT_COLUMNS.filter((garmentColumn) => shown.includes(garmentColumn.id));
}
