import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../../platform';
import { openDatabase } from '../../cache/localDatabase';
import { saveLocalDraft, sessionDrafts, type SessionDrafts } from '../../cache/localDrafts';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import { clientFor, freshSession, signInWithModule } from '../../session/testing/serviceSession';
import { enqueue } from '../../sync/syncQueue';
import {
  DELETE_DRAFT_NETWORK_ERROR, DELETE_DRAFT_QUESTION, DELETE_LOCAL_DRAFT_FAILED, DELETE_LOCAL_DRAFT_QUESTION, deleteDraftEntry, draftDetails,
  draftTimeText, draftTitle, draftToLoad, loadDraftEntries, type DraftEntry,
} from './draftList';

// Nothing listens on port 1: every request fails to connect.
const unreachable = () => clientFor('http://127.0.0.1:1/api').client;

async function serviceDraftNumbers(client: ApiClient, base = '/sales'): Promise<string[]> {
  return (await client.get<{ data: DraftEntry[] }>(`${base}/drafts`)).data.data.map((entry) => String(entry.invoiceNumber));
}

describe('the drafts list', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  let local: SessionDrafts;
  let workspace: { storeId: string; moduleCode: string };

  async function parkLocally(invoiceNumber: string, customerName = '', grandTotal = 500) {
    const queued = await enqueue('sale.draft', { orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber }, undefined, p);
    await saveLocalDraft({
      id: queued.id, queueId: queued.id, orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber, customerName, grandTotal,
      loadSnapshot: { invoiceType: 'B2C', localCart: [] },
    }, p);
    return queued.id;
  }

  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    client = clientFor(service.baseUrl).client;
    workspace = await signInWithModule(service.baseUrl, 'POS_GARMENT');
    local = sessionDrafts(p);
  });

  describe('loading', () => {
    it('shows local drafts first, then the service\'s, one entry per invoice number', async () => {
      await parkLocally('MFH-998', 'Asha');
      await parkLocally('DRAFT-00000001');
      const entries = await loadDraftEntries(client, '/sales', local.fetchLocalDrafts);
      const numbers = entries.map((entry) => entry.invoiceNumber);
      expect(numbers.slice(0, 2).sort()).toEqual(['DRAFT-00000001', 'MFH-998']);
      expect(numbers.filter((number) => number === 'MFH-998')).toHaveLength(1);
      expect(entries.find((entry) => entry.invoiceNumber === 'MFH-998')).toMatchObject({ isLocalDraft: true, customer: { name: 'Asha' } });
      expect(entries.find((entry) => entry.invoiceNumber === 'DRAFT-00000001')?.customer?.name).toBe('Walk-in Customer');
      expect(numbers).not.toContain('SJM-999');
    });

    it('asks the sales base it is given', async () => {
      await signInWithModule(service.baseUrl, 'POS_PHARMA');
      const entries = await loadDraftEntries(client, '/universal/sales', local.fetchLocalDrafts);
      expect(entries.map((entry) => entry.invoiceNumber)).toContain('SJM-999');
      expect(entries.every((entry) => !entry.isLocalDraft)).toBe(true);
    });

    it('shows the local drafts quietly when the service is out of reach, and logs only when there are none', async () => {
      const warnings = captureWarnings();
      expect(await loadDraftEntries(unreachable(), '/sales', local.fetchLocalDrafts)).toEqual([]);
      expect(warnings.map((warning) => warning[0])).toEqual(['Failed to load drafts']);
      await parkLocally('DRAFT-00000002');
      expect((await loadDraftEntries(unreachable(), '/sales', local.fetchLocalDrafts)).map((entry) => entry.invoiceNumber)).toEqual(['DRAFT-00000002']);
      expect(warnings).toHaveLength(1);
      vi.restoreAllMocks();
    });

    it('raises when the local drafts cannot be read', async () => {
      await expect(loadDraftEntries(client, '/sales', () => Promise.reject(new Error('disk gone')))).rejects.toThrow('disk gone');
    });
  });

  describe('deleting', () => {
    const answering = (confirmed: boolean) => {
      const alerts: string[] = [];
      const questions: string[] = [];
      return {
        alerts, questions,
        deletion: () => ({
          client, basePath: '/sales', deleteLocalDraft: local.deleteLocalDraft, alert: (text: string) => void alerts.push(text),
          confirm: (question: string) => (questions.push(question), confirmed),
        }),
      };
    };

    it('deletes a service draft once confirmed, and leaves it when not', async () => {
      const entry = (await loadDraftEntries(client, '/sales', local.fetchLocalDrafts)).find((draft) => draft.invoiceNumber === 'MFH-998')!;
      const declined = answering(false);
      expect(await deleteDraftEntry(entry, declined.deletion())).toBe(false);
      expect(declined.questions).toEqual([DELETE_DRAFT_QUESTION]);
      expect(await serviceDraftNumbers(client)).toContain('MFH-998');

      const confirmed = answering(true);
      expect(await deleteDraftEntry(entry, confirmed.deletion())).toBe(true);
      expect(await serviceDraftNumbers(client)).not.toContain('MFH-998');
      expect(confirmed.alerts).toEqual([]);
    });

    it('reports the service\'s refusal, or a network error when there is no answer', async () => {
      const warnings = captureWarnings();
      const gone = answering(true);
      expect(await deleteDraftEntry({ id: '999999', invoiceNumber: 'X-1' }, gone.deletion())).toBe(false);
      expect(gone.alerts).toEqual(['Draft not found']);
      const offline = answering(true);
      expect(await deleteDraftEntry({ id: '1' }, { ...offline.deletion(), client: unreachable() })).toBe(false);
      expect(offline.alerts).toEqual([DELETE_DRAFT_NETWORK_ERROR]);
      expect(warnings.map((warning) => warning[0])).toEqual(['Error deleting draft', 'Error deleting draft']);
      vi.restoreAllMocks();
    });

    it('deletes a local draft with its queued upload once confirmed, and leaves it when not', async () => {
      const id = await parkLocally('DRAFT-00000003');
      const [entry] = await local.fetchLocalDrafts();
      const declined = answering(false);
      expect(await deleteDraftEntry(entry, declined.deletion())).toBe(false);
      expect(declined.questions).toEqual([DELETE_LOCAL_DRAFT_QUESTION]);
      expect(await local.fetchLocalDrafts()).toHaveLength(1);

      expect(await deleteDraftEntry(entry, answering(true).deletion())).toBe(true);
      expect(await local.fetchLocalDrafts()).toEqual([]);
      expect(await (await openDatabase(p))!.select('SELECT id FROM sync_queue WHERE id = ?', [id])).toEqual([]);
    });

    it('reports a local draft that could not be deleted', async () => {
      const warnings = captureWarnings();
      const failing = answering(true);
      const deletion = { ...failing.deletion(), deleteLocalDraft: () => Promise.reject(new Error('locked')) };
      expect(await deleteDraftEntry({ id: 'q-1', isLocalDraft: true }, deletion)).toBe(false);
      expect(failing.alerts).toEqual([DELETE_LOCAL_DRAFT_FAILED]);
      expect(warnings).toEqual([['Error deleting local draft', 'locked']]);
      vi.restoreAllMocks();
    });
  });

  describe('choosing', () => {
    it('hands over a service draft as listed and a local draft in full, or nothing once it is gone', async () => {
      const id = await parkLocally('DRAFT-00000004', 'Ravi', 720);
      const [entry] = await local.fetchLocalDrafts();
      expect(await draftToLoad(entry, local.resolveLocalDraft)).toMatchObject({ id, invoiceNumber: 'DRAFT-00000004', invoiceType: 'B2C', localCart: [] });
      const server = { id: '7', invoiceNumber: 'MFH-998', items: [] };
      expect(await draftToLoad(server, local.resolveLocalDraft)).toBe(server);
      await local.deleteLocalDraft(id);
      expect(await draftToLoad(entry, local.resolveLocalDraft)).toBeNull();
    });
  });
});

describe('draft entry texts', () => {
  it.each([
    [{ id: 1, customer: { name: 'Asha' }, grandTotal: 1234.5 }, 'Asha (₹1235)'],
    [{ id: 1, customer: { name: 'Asha' }, grandTotal: 1234.49 }, 'Asha (₹1234)'],
    [{ id: 1, customer: null, grandTotal: 99.5 }, 'Unknown (₹100)'],
    [{ id: 1, customer: { name: '' }, grandTotal: '-10.5' }, 'Unknown (₹-11)'],
  ])('title of %o', (entry, title) => {
    expect(draftTitle(entry)).toBe(title);
  });

  it('writes the time in local time as day-month-year : hours:minutes and marks offline drafts', () => {
    const createdAt = new Date(2026, 0, 5, 14, 7, 30).toISOString();
    expect(draftTimeText(createdAt)).toBe('05-01-26 : 14:07');
    expect(draftDetails({ id: 'q', invoiceNumber: 'DRAFT-1', createdAt, isLocalDraft: true })).toBe('05-01-26 : 14:07 | Bill: DRAFT-1 · Offline');
    expect(draftDetails({ id: 3, invoiceNumber: 'MFH-998', createdAt })).toBe('05-01-26 : 14:07 | Bill: MFH-998');
  });
});
