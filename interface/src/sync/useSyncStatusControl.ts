// The state behind the sync status control: whether the billing service answers, what the
// offline cache holds, and the Upload and Download actions. It rechecks and refreshes on its
// own while shown, and syncs by itself when the network or the service is back, again on a
// back-off while work waits, and every few minutes so that the cached catalogue stays fresh
// enough for a scan to bill from it without waiting for the service.
import { useEffect, useMemo, useRef, useState } from 'react';
import { platform } from '../platform';
import type { Platform } from '../platform';
import { pendingCount } from '../cache/pendingCount';
import { hasDatabase } from '../cache/localDatabase';
import type { ApiClient } from '../session/apiClient';
import { failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import type { TerminalServices } from '../session/terminalServices';
import { readSession, sessionHasWorkspace } from '../session/sessionStore';
import { lastKnownReachability, markOffline, onReachabilityRegained, probeReachability } from '../session/reachability';
import { retryBackoff, type RetrySchedule } from './retryBackoff';
import { fullDownload, sync, uploadOnly } from './syncEntryPoints';
import { syncStatus, type SyncStatus } from './syncStatus';
import { addPrintNote, resavedSaleNote } from '../cache/printNotes';
import { CATALOGUE_FRESH_MS } from '../cache/catalogueFreshness';
import { reserveInvoiceNumberIfAny } from '../cache/invoicePool';
import {
  discardEntry, entriesNeedingAttention, renumberedSales, resaveUnderNewNumber, retryEntry, type QueueOperation,
} from './syncQueue';
import {
  actionFailureText, blockedDownloadMessage, downloadMessage, emptyStats, entryLabel, uploadMessage, type SyncStats,
} from './uploadMessage';

/** Announced on the window after every successful sync; carries no data. */
export const SYNC_COMPLETE_EVENT = 'desktop-sync-complete';

export const RECHECK_EVERY_MS = 8000;
export const STATS_REFRESH_EVERY_MS = 30000;
/** Well inside the time a downloaded catalogue counts as fresh, so a slow sync still lands in it. */
export const CATALOGUE_REFRESH_EVERY_MS = CATALOGUE_FRESH_MS * 0.8;

/** Where the control's work goes; the terminal's own platform, API client and timers unless given. */
export interface SyncControlServices extends TerminalServices {
  retrySchedule?: RetrySchedule;
  catalogueRefreshEveryMs?: number;
}

export interface SyncStatusControlOptions {
  onRefresh?: () => void | Promise<void>;
  isRefreshing?: boolean;
  services?: SyncControlServices;
}

interface ButtonAction {
  setRunning: (running: boolean) => void;
  startMessage: string;
  failureLog: string;
  failureText: string;
  work: (p: Platform, client: () => ApiClient) => Promise<void>;
}

function statsOf(status: SyncStatus, pending: number, attention: QueueOperation[]): SyncStats {
  return {
    products: status.productCount,
    customers: status.customerCount ?? 0,
    lastSync: status.lastSyncAt || status.lastBootstrapAt || '',
    poolRemaining: status.poolRemaining,
    pending,
    attention: attention.length,
  };
}

function workspaceChosen(): boolean {
  return sessionHasWorkspace(readSession());
}

export function useSyncStatusControl({ onRefresh, isRefreshing = false, services }: SyncStatusControlOptions) {
  const [online, setOnline] = useState(lastKnownReachability);
  const [uploading, setUploading] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [message, setMessage] = useState('');
  const [hasWorkspace, setHasWorkspace] = useState(workspaceChosen);
  const [stats, setStats] = useState<SyncStats>(emptyStats);
  const [attention, setAttention] = useState<QueueOperation[]>([]);
  const [renumbered, setRenumbered] = useState<QueueOperation[]>([]);

  // The timers and window listeners live as long as the control; they reach the page's
  // latest callback and services through this, not through what they saw when set up.
  const latest = useRef({ onRefresh, services });
  useEffect(() => {
    latest.current = { onRefresh, services };
  });

  const background = useMemo(() => {
    const wiring = () => ({ p: latest.current.services?.platform ?? platform(), client: latest.current.services?.client ?? apiClient });
    const backoff = retryBackoff(latest.current.services?.retrySchedule);
    let syncRunning: Promise<void> | null = null;

    async function recheck(): Promise<boolean> {
      const reachable = await probeReachability(wiring().client());
      setOnline(reachable);
      return reachable;
    }

    async function refreshStats(): Promise<void> {
      const { p, client } = wiring();
      const session = readSession();
      const workspace = sessionHasWorkspace(session);
      setHasWorkspace(workspace);
      try {
        const [status, pending, stuck, otherNumbers] = await Promise.all([
          syncStatus(p, client),
          workspace ? pendingCount(session.storeId, session.moduleCode, p) : 0,
          workspace ? entriesNeedingAttention(session.storeId, session.moduleCode, p) : [],
          workspace ? renumberedSales(session.storeId, session.moduleCode, p) : [],
        ]);
        setStats(statsOf(status, pending, stuck));
        setAttention(stuck);
        setRenumbered(otherNumbers);
        backoff.update(pending > 0 && lastKnownReachability(), () => void syncOnReconnect());
      } catch {
        // The figures shown stay as they were until a later refresh succeeds.
      }
    }

    async function afterSync(): Promise<void> {
      await refreshStats();
      try {
        await latest.current.onRefresh?.();
      } catch (failure) {
        // The sync itself went through: the page's own reload failing must not undo that news.
        console.warn('Refresh after sync failed:', failureMessage(failure));
      }
      window.dispatchEvent(new Event(SYNC_COMPLETE_EVENT));
    }

    async function autoSync(): Promise<void> {
      try {
        if (!(await recheck())) return;
        const { p, client } = wiring();
        const result = await sync(p, client);
        if (result.skipped) return;
        if (result.queue.processed > 0 || result.queue.failed > 0) setMessage(uploadMessage(result.queue));
        await afterSync();
      } catch (failure) {
        console.warn('Auto sync on reconnect failed:', failureMessage(failure));
      }
    }

    /** The sync the terminal starts by itself; asked for while one runs, it is that one. */
    function syncOnReconnect(): Promise<void> {
      syncRunning ??= autoSync().finally(() => {
        syncRunning = null;
      });
      return syncRunning;
    }

    const catalogueRefreshEveryMs = latest.current.services?.catalogueRefreshEveryMs ?? CATALOGUE_REFRESH_EVERY_MS;
    return { wiring, recheck, refreshStats, afterSync, syncOnReconnect, backoff, catalogueRefreshEveryMs };
  }, []);

  useEffect(() => {
    void background.recheck();
    void background.refreshStats();
    const recheckTimer = window.setInterval(() => void background.recheck(), RECHECK_EVERY_MS);
    const statsTimer = window.setInterval(() => void background.refreshStats(), STATS_REFRESH_EVERY_MS);
    const networkBack = () => void background.syncOnReconnect();
    const catalogueTimer = window.setInterval(networkBack, background.catalogueRefreshEveryMs);
    // The window knows at once; waiting for the next recheck would leave "Online" showing.
    const networkGone = () => {
      markOffline();
      setOnline(false);
    };
    window.addEventListener('online', networkBack);
    window.addEventListener('offline', networkGone);
    const stopListening = onReachabilityRegained(networkBack);
    return () => {
      stopListening();
      background.backoff.stop();
      window.clearInterval(recheckTimer);
      window.clearInterval(statsTimer);
      window.clearInterval(catalogueTimer);
      window.removeEventListener('online', networkBack);
      window.removeEventListener('offline', networkGone);
    };
  }, [background]);

  const busy = uploading || downloading || isRefreshing;
  const canAct = hasWorkspace && online && !busy;

  /** Upload and Download alike: one at a time, and a failure becomes the message and a log line. */
  async function runButtonAction({ setRunning, startMessage, failureLog, failureText, work }: ButtonAction): Promise<void> {
    if (!canAct) return;
    setRunning(true);
    setMessage(startMessage);
    try {
      const { p, client } = background.wiring();
      await work(p, client);
    } catch (failure) {
      console.warn(failureLog, failureMessage(failure));
      setMessage(actionFailureText(failure, failureText));
    } finally {
      setRunning(false);
    }
  }

  const upload = () => runButtonAction({
    setRunning: setUploading,
    startMessage: '',
    failureLog: 'Upload sync failed:',
    failureText: 'Upload failed.',
    work: async (p, client) => {
      const result = await uploadOnly(p, client);
      if (result.skipped) {
        setMessage('Cannot sync while offline.');
        return;
      }
      setMessage(uploadMessage(result.queue, 'Nothing pending to upload.'));
      await background.afterSync();
    },
  });

  const download = () => runButtonAction({
    setRunning: setDownloading,
    startMessage: 'Downloading full offline cache...',
    failureLog: 'Full download failed:',
    failureText: 'Download failed.',
    work: async (p, client) => {
      const result = await fullDownload(p, client);
      if (result.skipped) {
        setMessage('Cannot download while offline.');
        return;
      }
      if (result.blocked) {
        setMessage(blockedDownloadMessage(result.blockedBy, result.queue));
        await background.refreshStats();
        return;
      }
      setMessage(downloadMessage(result.sync));
      await background.afterSync();
    },
  });

  /** Puts an entry back in line with `requeue` and uploads at once. */
  const requeueAndUpload = (failureText: string, requeue: (p: Platform, client: () => ApiClient) => Promise<boolean>) =>
    runButtonAction({
      setRunning: setUploading,
      startMessage: '',
      failureLog: 'Upload sync failed:',
      failureText,
      work: async (p, client) => {
        if (!(await requeue(p, client))) return;
        const result = await uploadOnly(p, client);
        setMessage(result.skipped ? 'Cannot sync while offline.' : uploadMessage(result.queue, 'Nothing pending to upload.'));
        await background.afterSync();
      },
    });

  const retry = (entry: QueueOperation) => requeueAndUpload('Upload failed.', async (p) => {
    await retryEntry(entry.id, p);
    return true;
  });

  /**
   * Saves a refused sale again under a fresh number of this terminal and uploads at once; the
   * next print carries a note of the new number for the customer's receipt.
   */
  const resave = (entry: QueueOperation) => requeueAndUpload('Saving under a new number failed.', async (p, client) => {
    const invoiceNumber = await reserveInvoiceNumberIfAny(p, client);
    if (!invoiceNumber) {
      setMessage('No invoice number is free on this terminal. Sync online to get more numbers.');
      return false;
    }
    await resaveUnderNewNumber(entry.id, invoiceNumber, p);
    await addPrintNote(resavedSaleNote(entryLabel(entry), invoiceNumber), p);
    return true;
  });

  /** Takes an entry out of the queue; a copy stays in the discard log. */
  const discard = async (entry: QueueOperation) => {
    const { p } = background.wiring();
    try {
      await discardEntry(entry.id, p);
      setMessage(`Discarded ${entryLabel(entry)} from the upload queue.`);
    } catch (failure) {
      console.warn('Discarding a queue entry failed:', failureMessage(failure));
      setMessage(actionFailureText(failure, 'Discard failed.'));
    }
    await background.refreshStats();
  };

  return {
    online,
    uploading,
    downloading,
    busy,
    message,
    hasWorkspace,
    hasDatabase: hasDatabase(services?.platform ?? platform()),
    stats,
    attention,
    renumbered,
    canAct,
    retry: (entry: QueueOperation) => void retry(entry),
    resave: (entry: QueueOperation) => void resave(entry),
    discard: (entry: QueueOperation) => void discard(entry),
    recheck: () => void background.recheck(),
    upload: () => void upload(),
    download: () => void download(),
  };
}
