// The drafts a cashier can go back to: those the billing service holds and those parked
// offline on this terminal, one entry per invoice number, with their deletion and the texts
// the list shows.
import type { DraftListItem, ResolvedDraft } from '../../cache/localDrafts';
import type { ApiClient } from '../../session/apiClient';
import { answerMessage, failureMessage } from '../../session/failureMessage';

/** A service draft carries whatever the billing screen needs to load it; a local one is a list item. */
export interface DraftEntry {
  id: string | number;
  invoiceNumber?: string | null;
  customer?: { name?: string | null } | null;
  grandTotal?: number | string | null;
  createdAt?: string | null;
  isLocalDraft?: boolean;
}

export const DEFAULT_SALES_BASE = '/sales';

export const DELETE_LOCAL_DRAFT_QUESTION = 'Delete this offline draft? It will be removed from the sync queue too.';
export const DELETE_DRAFT_QUESTION = 'Are you sure you want to delete this draft?';
export const DELETE_LOCAL_DRAFT_FAILED = 'Failed to delete offline draft.';
export const DELETE_DRAFT_NETWORK_ERROR = 'Network error while trying to delete draft. Please check browser extensions.';

export interface LocalDraftAccess {
  fetchLocalDrafts(): Promise<DraftListItem[]>;
  resolveLocalDraft(id: string): Promise<ResolvedDraft | null>;
  deleteLocalDraft(id: string): Promise<void>;
}

function keyOf(entry: DraftEntry): string {
  return String(entry.invoiceNumber || entry.id);
}

/** Local drafts first: a draft parked here and uploaded since shows once, as the local one. */
export function mergeDraftEntries(local: DraftEntry[], server: DraftEntry[]): DraftEntry[] {
  const seen = new Set<string>();
  return [...local, ...server].filter((entry) => {
    const key = keyOf(entry);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function withoutDraft(entries: DraftEntry[], id: DraftEntry['id']): DraftEntry[] {
  return entries.filter((entry) => String(entry.id) !== String(id));
}

function draftsPath(basePath: string, id?: DraftEntry['id']): string {
  const drafts = `${basePath || DEFAULT_SALES_BASE}/drafts`;
  return id === undefined ? drafts : `${drafts}/${encodeURIComponent(String(id))}`;
}

interface Envelope {
  success?: unknown;
  data?: unknown;
  message?: unknown;
}

/**
 * The list as it should show now. The service out of reach is no failure while local drafts
 * are there to show; a local store that cannot be read is, and is raised.
 */
export async function loadDraftEntries(client: ApiClient, basePath: string, fetchLocalDrafts: LocalDraftAccess['fetchLocalDrafts']): Promise<DraftEntry[]> {
  const local: DraftEntry[] = await fetchLocalDrafts();
  let server: DraftEntry[] = [];
  try {
    const answer = (await client.get<Envelope | null>(draftsPath(basePath))).data;
    if (answer?.success === true && Array.isArray(answer.data)) server = answer.data as DraftEntry[];
  } catch (failure) {
    if (local.length === 0) console.warn('Failed to load drafts', failureMessage(failure));
  }
  return mergeDraftEntries(local, server);
}

export interface DraftDeletion {
  client: ApiClient;
  basePath: string;
  deleteLocalDraft: LocalDraftAccess['deleteLocalDraft'];
  confirm(question: string): boolean;
  alert(message: string): void;
}

/** True once the draft is gone; a refusal or failure has been reported to the cashier. */
export async function deleteDraftEntry(entry: DraftEntry, deletion: DraftDeletion): Promise<boolean> {
  if (entry.isLocalDraft) {
    if (!deletion.confirm(DELETE_LOCAL_DRAFT_QUESTION)) return false;
    try {
      await deletion.deleteLocalDraft(String(entry.id));
      return true;
    } catch (failure) {
      console.warn('Error deleting local draft', failureMessage(failure));
      deletion.alert(DELETE_LOCAL_DRAFT_FAILED);
      return false;
    }
  }
  if (!deletion.confirm(DELETE_DRAFT_QUESTION)) return false;
  let answer: Envelope | null;
  try {
    answer = (await deletion.client.delete<Envelope | null>(draftsPath(deletion.basePath, entry.id))).data;
  } catch (failure) {
    console.warn('Error deleting draft', failureMessage(failure));
    deletion.alert(answerMessage(failure) || DELETE_DRAFT_NETWORK_ERROR);
    return false;
  }
  if (answer?.success === true) return true;
  deletion.alert(`Failed to delete draft: ${typeof answer?.message === 'string' ? answer.message : ''}`);
  return false;
}

/**
 * What the billing screen loads for a chosen entry: a service draft as listed, a local draft
 * in full. Null when a local draft went away (uploaded or deleted) since the list was loaded.
 */
export async function draftToLoad(entry: DraftEntry, resolveLocalDraft: LocalDraftAccess['resolveLocalDraft']): Promise<DraftEntry | ResolvedDraft | null> {
  if (!entry.isLocalDraft) return entry;
  return resolveLocalDraft(String(entry.id));
}

/** The service's draft under a local draft's number, once the local one was uploaded. */
export function uploadedCopyOf(local: DraftEntry, entries: DraftEntry[]): DraftEntry | null {
  if (!local.invoiceNumber) return null;
  return entries.find((entry) => !entry.isLocalDraft && entry.invoiceNumber === local.invoiceNumber) ?? null;
}

/** Whole rupees, halves away from zero. */
function wholeRupees(amount: number): number {
  return Math.sign(amount) * Math.round(Math.abs(amount));
}

export function draftTitle(entry: DraftEntry): string {
  const total = Number(entry.grandTotal ?? 0);
  return `${entry.customer?.name || 'Unknown'} (₹${wholeRupees(Number.isFinite(total) ? total : 0)})`;
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/** "05-01-26 : 14:07" in local time; text that is no time is shown as it is. */
export function draftTimeText(createdAt: string | null | undefined): string {
  const time = new Date(createdAt ?? '');
  if (!createdAt || Number.isNaN(time.getTime())) return createdAt ?? '';
  const date = [time.getDate(), time.getMonth() + 1, time.getFullYear() % 100].map(twoDigits).join('-');
  return `${date} : ${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}`;
}

export function draftDetails(entry: DraftEntry): string {
  return `${draftTimeText(entry.createdAt)} | Bill: ${entry.invoiceNumber ?? ''}${entry.isLocalDraft ? ' · Offline' : ''}`;
}
