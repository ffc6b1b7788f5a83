// Which customer a bill belongs to at save time: walk-in, one found on the billing service or
// in the customer cache, one created on the service, or one created here and queued. Service
// trouble never stops a save by itself: searches fall back to the cache, creation to an
// offline customer, and a failed update leaves the customer as it was.
import { platform } from '../../platform';
import { searchCustomers } from '../../cache/catalogue';
import { isTempId } from '../../cache/identifiers';
import { hasDatabase } from '../../cache/localDatabase';
import type { ApiClient } from '../../session/apiClient';
import { apiClient } from '../../session/serviceClient';
import { customerPath, customersPath } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../session/reachability';
import {
  customerCreateBody, customerUpdateBody, hasName, hasPhone, isWalkInCustomer, MIN_NAME_SEARCH, MIN_PHONE_SEARCH,
  type CustomerCreateBody, type EnteredCustomer,
} from './customerRules';
import { createOfflineCustomer } from './offlineCustomer';
import type { CustomerRecord, InvoiceType, SaleStatus } from './salePayload';

export interface SaleCustomerInput {
  selectedCustomer?: CustomerRecord | null;
  /** Trimmed texts of the bill's fields. */
  enteredName: string;
  enteredPhone: string;
  enteredGstin: string;
  invoiceType: InvoiceType;
  isUniversalContext: boolean;
  /** "final" when not given. */
  saveStatus?: SaleStatus;
}

export interface SaleCustomerResolution {
  finalCustomerId: string | null;
  matchedCustomer: CustomerRecord | null;
  error: string | null;
  /** A draft saved without the customer that was typed. */
  usedWalkInFallback: boolean;
}

export const TAX_INVOICE_CUSTOMER_REQUIRED = 'Tax invoices require a saved customer with valid GSTIN.';
export const CUSTOMER_NOT_SAVED = 'Customer details could not be saved. Select a customer from the list or enter a valid phone number.';

type Found = { id: string; customer: CustomerRecord } | null;

interface Envelope<T> {
  success?: unknown;
  data?: T;
}

function idOf(customer: CustomerRecord | null | undefined): string {
  const id = customer?.id;
  return id === null || id === undefined ? '' : String(id);
}

function foundOf(customer: CustomerRecord | undefined): Found {
  const id = idOf(customer);
  return customer && id ? { id, customer } : null;
}

async function searchService(client: ApiClient, moduleCode: string, text: string): Promise<CustomerRecord[]> {
  const reply = await client.get<Envelope<unknown>>(`${customersPath(moduleCode)}?search=${encodeURIComponent(text)}`);
  // An answer without success counts as no match.
  if (reply.data?.success !== true || !Array.isArray(reply.data.data)) return [];
  return reply.data.data as CustomerRecord[];
}

type Search = (text: string) => Promise<CustomerRecord[]>;

async function findByPhone(search: Search, entered: EnteredCustomer): Promise<Found> {
  if (entered.phone.length < MIN_PHONE_SEARCH) return null;
  return foundOf((await search(entered.phone)).find((customer) => hasPhone(customer, entered.phone)));
}

async function findByName(search: Search, entered: EnteredCustomer): Promise<Found> {
  if (entered.name.length < MIN_NAME_SEARCH) return null;
  return foundOf((await search(entered.name)).find((customer) => hasName(customer, entered.name)));
}

async function createOnService(client: ApiClient, moduleCode: string, body: CustomerCreateBody): Promise<Found> {
  const reply = await client.post<Envelope<CustomerRecord>>(customersPath(moduleCode), body);
  return reply.data?.success === true ? foundOf(reply.data.data ?? undefined) : null;
}

async function findOrCreateOnService(client: ApiClient, moduleCode: string, entered: EnteredCustomer, body: CustomerCreateBody): Promise<Found> {
  const search: Search = (text) => searchService(client, moduleCode, text);
  try {
    return (await findByPhone(search, entered)) ?? (await findByName(search, entered)) ?? (await createOnService(client, moduleCode, body));
  } catch {
    // A creation refused because the customer exists after all (a phone taken meanwhile) is
    // found by the second look; the creation itself is not tried again.
    const lenient: Search = (text) => search(text).catch(() => []);
    return (await findByPhone(lenient, entered)) ?? (await findByName(lenient, entered));
  }
}

async function findOrCreateInCache(services: TerminalServices, orgId: string, moduleCode: string, entered: EnteredCustomer,
  body: CustomerCreateBody): Promise<Found> {
  const search: Search = (text) => searchCustomers(orgId, moduleCode, text, 20, services.platform);
  const cached = (await findByPhone(search, entered)) ?? (await findByName(search, entered));
  if (cached) return cached;
  const created = await createOfflineCustomer({ ...body, orgId, moduleCode }, services.platform);
  return { id: created.id, customer: created };
}

/** The customer as the service holds it after the update, or as it was when the update failed. */
async function updateOnService(client: ApiClient, moduleCode: string, id: string, matched: CustomerRecord,
  entered: EnteredCustomer, universal: boolean): Promise<CustomerRecord> {
  const body = customerUpdateBody(matched, entered, universal);
  if (!body) return matched;
  try {
    const reply = await client.put<Envelope<CustomerRecord>>(customerPath(moduleCode, id), body);
    return reply.data?.success === true && reply.data.data ? reply.data.data : matched;
  } catch {
    return matched;
  }
}

function unresolved(invoiceType: InvoiceType, saveStatus: SaleStatus): SaleCustomerResolution {
  if (saveStatus === 'draft') return { finalCustomerId: null, matchedCustomer: null, error: null, usedWalkInFallback: true };
  const error = invoiceType === 'B2B' ? TAX_INVOICE_CUSTOMER_REQUIRED : CUSTOMER_NOT_SAVED;
  return { finalCustomerId: null, matchedCustomer: null, error, usedWalkInFallback: false };
}

export async function resolveSaleCustomer(
  input: SaleCustomerInput,
  services: TerminalServices = { platform: platform(), client: apiClient },
): Promise<SaleCustomerResolution> {
  const entered: EnteredCustomer = {
    name: input.enteredName.trim(),
    phone: input.enteredPhone.trim(),
    gstin: input.enteredGstin.trim(),
    invoiceType: input.invoiceType,
  };
  const saveStatus = input.saveStatus ?? 'final';
  let id = idOf(input.selectedCustomer);
  let matched: CustomerRecord | null = input.selectedCustomer ?? null;

  if (!id && isWalkInCustomer(entered.name, entered.phone)) {
    return { finalCustomerId: null, matchedCustomer: null, error: null, usedWalkInFallback: false };
  }

  const { storeId, moduleCode } = readSession();
  const online = lastKnownReachability();
  if (!id) {
    const body = customerCreateBody(entered, services.platform.now());
    let found: Found = null;
    if (online) found = await findOrCreateOnService(services.client(), moduleCode, entered, body);
    if (!found && hasDatabase(services.platform) && storeId && moduleCode) {
      found = await findOrCreateInCache(services, storeId, moduleCode, entered, body);
    }
    if (found) ({ id, customer: matched } = found);
  }

  if (!id) return unresolved(entered.invoiceType, saveStatus);
  if (online && !isTempId(id)) {
    matched = await updateOnService(services.client(), moduleCode, id, matched ?? {}, entered, input.isUniversalContext);
  }
  return { finalCustomerId: id, matchedCustomer: matched, error: null, usedWalkInFallback: false };
}
