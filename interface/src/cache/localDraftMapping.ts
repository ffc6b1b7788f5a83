// How a draft parked offline is kept beside its queued "sale.draft" entry, and how it is
// shown and handed back to the billing screen. Pure: records in, records out.
import type { CartLine } from '../money/cartLine';

export const WALK_IN_CUSTOMER = 'Walk-in Customer';

/** The queued "sale.draft" payload, as far as a local draft reads it. */
export interface SaleDraftPayload {
  orgId?: unknown;
  moduleCode?: unknown;
  invoiceNumber?: unknown;
  invoiceType?: unknown;
  customerId?: unknown;
  customerName?: unknown;
  displayCustomerName?: unknown;
  customerPhone?: unknown;
  customerGstin?: unknown;
  grandTotal?: unknown;
  globalDiscountAmt?: unknown;
  globalDiscountValue?: unknown;
  globalDiscountType?: unknown;
  tableDiscountMode?: unknown;
  items?: unknown;
  [field: string]: unknown;
}

export interface DraftCustomer {
  id: string | null;
  name: string;
  phone: string;
}

/** The bill fields of a draft snapshot; any further field is kept as it was saved. */
interface DraftBillFields {
  invoiceType?: unknown;
  customerGstin?: unknown;
  globalDiscountAmt?: unknown;
  globalDiscountValue?: unknown;
  globalDiscountType?: unknown;
  tableDiscountMode?: unknown;
  localCart?: CartLine[];
  [field: string]: unknown;
}

/** What the billing screen needs to rebuild the bill of a local draft. */
export interface DraftSnapshot extends DraftBillFields {
  customer?: DraftCustomer;
}

/** One local draft as it is saved. */
export interface LocalDraftInput {
  id: string;
  queueId: string;
  orgId: string;
  moduleCode: string;
  invoiceNumber: string;
  /** Empty text when missing. */
  customerName?: string | null;
  customerPhone?: string | null;
  /** 0 when missing. */
  grandTotal?: number | string | null;
  /** An empty snapshot when missing. */
  loadSnapshot?: DraftSnapshot | null;
}

export interface DraftListItem {
  id: string;
  invoiceNumber: string;
  grandTotal: number;
  createdAt: string;
  customer: { name: string; phone: string };
  status: 'draft';
  isLocalDraft: true;
}

/** A list item with its snapshot laid over it: the shape the billing screen loads. */
export interface ResolvedDraft extends Omit<DraftListItem, 'customer'>, DraftBillFields {
  customer: DraftCustomer | DraftListItem['customer'];
}

/** The stored columns of one `local_drafts` row. */
export interface LocalDraftRow {
  id: unknown;
  invoice_number: unknown;
  customer_name: unknown;
  customer_phone: unknown;
  grand_total: unknown;
  created_at: unknown;
}

/** Text of a value, or undefined when it is missing or empty. */
function textOf(value: unknown): string | undefined {
  if (value === null || value === undefined) return undefined;
  const text = String(value);
  return text === '' ? undefined : text;
}

/** A finite number, else 0. */
export function amountOf(value: unknown): number {
  const amount = Number(value ?? 0);
  return Number.isFinite(amount) ? amount : 0;
}

/** "DRAFT-" and the last eight digits of the clock: the number of a draft parked offline. */
export function offlineDraftNumber(now: number): string {
  return `DRAFT-${String(Math.trunc(now)).slice(-8).padStart(8, '0')}`;
}

/** Where a local draft belongs: its own id, its queue entry and the workspace of the bill. */
export interface LocalDraftPlace {
  id: string;
  queueId: string;
  orgId: string;
  moduleCode: string;
}

/**
 * The local draft kept for a queued draft payload. A payload without an invoice number gets a
 * fresh draft number from `now`, so the draft can still be told apart in the list.
 */
export function localDraftFromPayload(payload: SaleDraftPayload, place: LocalDraftPlace, now: number): LocalDraftInput {
  const customerName = textOf(payload.customerName) ?? textOf(payload.displayCustomerName);
  const customerPhone = textOf(payload.customerPhone) ?? '';
  return {
    ...place,
    invoiceNumber: textOf(payload.invoiceNumber) ?? offlineDraftNumber(now),
    customerName: customerName ?? '',
    customerPhone,
    grandTotal: amountOf(payload.grandTotal),
    loadSnapshot: {
      invoiceType: payload.invoiceType,
      customerGstin: payload.customerGstin,
      globalDiscountAmt: payload.globalDiscountAmt,
      globalDiscountValue: payload.globalDiscountValue,
      globalDiscountType: payload.globalDiscountType,
      tableDiscountMode: payload.tableDiscountMode,
      customer: {
        id: textOf(payload.customerId) ?? null,
        name: customerName ?? WALK_IN_CUSTOMER,
        phone: customerPhone,
      },
      localCart: Array.isArray(payload.items) ? (payload.items as CartLine[]) : [],
    },
  };
}

export function draftListItemFromRow(row: LocalDraftRow): DraftListItem {
  return {
    id: String(row.id),
    invoiceNumber: String(row.invoice_number ?? ''),
    grandTotal: amountOf(row.grand_total),
    createdAt: String(row.created_at ?? ''),
    customer: { name: textOf(row.customer_name) ?? WALK_IN_CUSTOMER, phone: textOf(row.customer_phone) ?? '' },
    status: 'draft',
    isLocalDraft: true,
  };
}

/** Every snapshot field replaces the list item's field of the same name. */
export function resolvedDraft(item: DraftListItem, snapshot: DraftSnapshot): ResolvedDraft {
  const customer = typeof snapshot.customer === 'object' && snapshot.customer !== null ? snapshot.customer : item.customer;
  return { ...item, ...snapshot, customer };
}
