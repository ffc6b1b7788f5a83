import { describe, expect, it } from 'vitest';
import type { UploadRunResult } from './uploadRun';
import {
  actionFailureText,
  cacheHoverText,
  cachePillLabel,
  downloadHoverText,
  downloadMessage,
  emptyStats,
  lastSyncText,
  uploadHoverText,
  uploadMessage,
  type CachePillState,
  type SyncStats,
} from './uploadMessage';

const run = (values: Partial<UploadRunResult>): UploadRunResult => ({ skipped: false, processed: 0, failed: 0, ...values });

describe('upload message', () => {
  it.each<[string, Partial<UploadRunResult> | undefined, string]>([
    ['offline run, even with counts', { skipped: true, reason: 'offline', processed: 2, remaining: 0 }, 'Cannot sync while offline.'],
    ['all uploaded', { processed: 3, remaining: 0 }, 'Uploaded 3 item(s) to server.'],
    ['some uploaded, the failure aside', { processed: 2, failed: 1, remaining: 1, lastError: 'No items' }, 'Uploaded 2, 1 still pending.'],
    ['nothing uploaded after a failure', { failed: 1, remaining: 2, lastError: 'Customer phone taken' }, 'Upload failed: Customer phone taken'],
    ['waiting without a failure text', { remaining: 4, lastError: '' }, '4 item(s) still pending.'],
    ['nothing waiting', { remaining: 0, lastError: '' }, 'Nothing pending to upload.'],
    ['no workspace', { skipped: true, reason: 'no_workspace' }, 'Nothing pending to upload.'],
    ['no result at all', undefined, 'Nothing pending to upload.'],
  ])('%s', (_, values, expected) => {
    expect(uploadMessage(values && run(values), 'Nothing pending to upload.')).toBe(expected);
  });

  it('falls back to "Upload complete." unless told otherwise', () => {
    expect(uploadMessage(run({ remaining: 0 }))).toBe('Upload complete.');
  });
});

describe('download message', () => {
  it.each([
    [{ totalProducts: 120, totalCustomers: 35, productCount: 1, customerCount: 1 }, 'Downloaded 120 products and 35 customers for offline use.'],
    [{ productCount: 4, customerCount: 2 }, 'Downloaded 4 products and 2 customers for offline use.'],
    [{ totalProducts: 0, productCount: 9 }, 'Downloaded 0 products and 0 customers for offline use.'],
    [null, 'Downloaded 0 products and 0 customers for offline use.'],
  ])('%o', (download, expected) => {
    expect(downloadMessage(download)).toBe(expected);
  });
});

describe('failure text of an action', () => {
  it('prefers the service, then the failure, then the default', () => {
    const answered = Object.assign(new Error('Request failed with status code 409'), { response: { data: { message: 'Device blocked' } } });
    expect(actionFailureText(answered, 'Upload failed.')).toBe('Device blocked');
    expect(actionFailureText(new Error('Device registration failed: timeout'), 'Download failed.')).toBe('Device registration failed: timeout');
    expect(actionFailureText(new Error(''), 'Download failed.')).toBe('Download failed.');
    expect(actionFailureText('boom', 'Upload failed.')).toBe('Upload failed.');
  });
});

describe('cache pill', () => {
  const stats: SyncStats = { ...emptyStats, products: 120, customers: 35 };
  const idle: CachePillState = { uploading: false, downloading: false, busy: false, hasWorkspace: true, hasDatabase: true, stats };

  it.each<[string, Partial<CachePillState>, string]>([
    ['downloading wins', { busy: true, downloading: true, uploading: true }, 'Downloading...'],
    ['uploading', { busy: true, uploading: true }, 'Uploading...'],
    ['the page refreshing', { busy: true }, 'Syncing...'],
    ['busy without a workspace', { busy: true, hasWorkspace: false }, 'Syncing...'],
    ['no workspace', { hasWorkspace: false, hasDatabase: false }, 'Select a module to sync'],
    ['outside the host', { hasDatabase: false }, 'Cache: browser dev mode'],
    ['counts', {}, '120 products · 35 customers'],
    ['counts with work waiting', { stats: { ...stats, pending: 2 } }, '120 products · 35 customers · 2 pending'],
  ])('label: %s', (_, change, expected) => {
    expect(cachePillLabel({ ...idle, ...change })).toBe(expected);
  });

  it.each<[string, string, boolean, Partial<SyncStats>, string]>([
    ['the latest message first', 'Cannot sync while offline.', true, {}, 'Cannot sync while offline.'],
    ['never synced, pool unknown', '', true, {}, 'Last sync: Never'],
    ['unreadable time', '', true, { lastSync: 'yesterday-ish' }, 'Last sync: Never'],
    ['pool reported', '', true, { poolRemaining: 278 }, 'Last sync: Never · Invoice pool: 278 left'],
    ['pool used up', '', true, { poolRemaining: 0 }, 'Last sync: Never · Invoice pool: 0 left'],
    ['no workspace', '', false, { poolRemaining: 5 }, 'Choose a store module to download offline cache'],
  ])('hover: %s', (_, message, hasWorkspace, change, expected) => {
    expect(cacheHoverText(message, hasWorkspace, { ...emptyStats, ...change })).toBe(expected);
  });

  it('shows a readable last sync in local time', () => {
    const text = lastSyncText('2026-03-14T09:30:00.000Z');
    expect(text).not.toBe('Never');
    expect(text).toContain('2026');
  });
});

describe('button hover texts', () => {
  it.each([
    [uploadHoverText(true, true, 3), 'Uploading...'],
    [uploadHoverText(false, true, 3), 'Upload pending local changes (3 pending)'],
    [uploadHoverText(false, false, 0), 'Select a module first'],
    [downloadHoverText(true, true), 'Downloading full cache...'],
    [downloadHoverText(false, true), 'Download full offline cache (products, customers, invoice pool)'],
    [downloadHoverText(false, false), 'Select a module first'],
  ])('%s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
