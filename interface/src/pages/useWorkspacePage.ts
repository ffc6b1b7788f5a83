// The workspace page's state: the stores of the organisation, the choice of a store and
// module, and the first download of the offline cache that follows it. The workspace in use
// stays until another is chosen, so billing goes on (offline too) when the cashier turns back.
// Out of reach of the service, the page offers the stores last listed, with which of their
// modules this terminal has downloaded.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { platform } from '../platform';
import { fullBootstrap } from '../sync/catalogueDownload';
import type { BootstrapProgress } from '../sync/catalogueDownload';
import { probeReachability } from '../session/reachability';
import { syncErrorTexts } from '../sync/syncErrorText';
import { answerMessage, failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { cacheCounts } from '../cache/catalogue';
import { rememberedStores, rememberStores, type StoreRecord } from '../cache/knownStores';
import { readSession, sessionHasWorkspace, storeWorkspace } from '../session/sessionStore';
import type { TerminalServices } from '../session/terminalServices';

export type { StoreRecord } from '../cache/knownStores';

export interface WorkspaceChoice {
  store: StoreRecord;
  moduleCode: string;
}


export function workspaceChoices(stores: StoreRecord[]): WorkspaceChoice[] {
  return stores.flatMap((store) => (store.unlockedModules ?? []).map((moduleCode) => ({ store, moduleCode })));
}

function workspaceKey(storeId: string, moduleCode: string): string {
  return `${storeId}|${moduleCode}`;
}

/** Percentage of the workspace's records saved, when the service said how many there are. */
export function downloadedShare(step: BootstrapProgress): number | null {
  if (step.productTotal === undefined || step.customerTotal === undefined) return null;
  const total = step.productTotal + step.customerTotal;
  if (total <= 0) return 100;
  return Math.min(100, (100 * (step.totalProducts + step.totalCustomers)) / total);
}

export function useWorkspacePage(services: TerminalServices = { platform: platform(), client: apiClient }) {
  const navigate = useNavigate();
  const [stores, setStores] = useState<StoreRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState('');
  // Share of the catalogue saved so far (0 to 100), or null when no download runs or its size is unknown.
  const [downloaded, setDownloaded] = useState<number | null>(null);
  const [autoChosen, setAutoChosen] = useState(false);
  // The last download of a chosen workspace failed; cleared when another starts.
  const [downloadFailed, setDownloadFailed] = useState(false);
  const servicesRef = useRef(services);

  // Offline: the workspaces ("storeId|moduleCode") whose catalogue this terminal downloaded;
  // null while the stores come from the service.
  const [downloadedOffline, setDownloadedOffline] = useState<Set<string> | null>(null);

  const loadStores = useCallback(async () => {
    setLoading(true);
    setError('');
    const { platform: p } = servicesRef.current;
    try {
      const response = await servicesRef.current.client().get<{ stores?: StoreRecord[] }>(endpoints.myWorkspaces);
      const listed = Array.isArray(response.data?.stores) ? response.data.stores : [];
      setStores(listed);
      setDownloadedOffline(null);
      await rememberStores(listed, p).catch((failure: unknown) => console.warn('Keeping the store list failed:', failureMessage(failure)));
    } catch (failure) {
      const known = await rememberedStores(p);
      if (known.length > 0) {
        const downloaded = new Set<string>();
        for (const { store, moduleCode } of workspaceChoices(known)) {
          const counts = await cacheCounts(String(store.id), moduleCode, p).catch(() => null);
          if (counts?.lastBootstrapAt) downloaded.add(workspaceKey(String(store.id), moduleCode));
        }
        setStores(known);
        setDownloadedOffline(downloaded);
      } else {
        setError(answerMessage(failure) || 'Failed to load stores.');
      }
    } finally {
      setLoading(false);
    }
  }, []);

  // Taken before the first await: a second click in the same moment finds a choice under way
  // (the buttons are disabled only once the page draws again).
  const choosing = useRef(false);
  const choose = useCallback(async ({ store, moduleCode }: WorkspaceChoice) => {
    if (choosing.current) return;
    choosing.current = true;
    setBusy(true);
    const { platform: p, client } = servicesRef.current;
    storeWorkspace(String(store.id), store.name, moduleCode);
    if (!(await probeReachability(client()))) {
      choosing.current = false;
      setBusy(false);
      navigate('/billing', { replace: true });
      return;
    }
    setDownloadFailed(false);
    setProgress('Downloading products and customers for offline billing...');
    setError('');
    try {
      const result = await fullBootstrap((step) => {
        setDownloaded(downloadedShare(step));
        setProgress(step.phase === 'customers'
          ? `Syncing customers... (${step.totalCustomers} saved)`
          : `Syncing products... (${step.totalProducts} saved)`);
      }, p, client);
      setProgress(`Ready offline: ${result.totalProducts} products, ${result.totalCustomers} customers cached.`);
      navigate('/billing', { replace: true });
    } catch (failure) {
      console.error('Initial bootstrap failed:', failureMessage(failure));
      // The download words its own failures; wording them again would turn a refusal from the
      // service ("Device not allowed") into advice about the local database.
      setError(failureMessage(failure) || syncErrorTexts.fallback);
      setDownloadFailed(true);
      setProgress('');
    } finally {
      choosing.current = false;
      setBusy(false);
      setDownloaded(null);
    }
  }, [navigate]);

  useEffect(() => {
    void loadStores();
  }, [loadStores]);

  const choices = workspaceChoices(stores);
  // One choice is made for the cashier, once per visit: a failed download is not retried by
  // reloading the store list.
  const single = choices.length === 1 ? choices[0] : null;
  const [autoChoice, setAutoChoice] = useState<WorkspaceChoice | null>(null);
  useEffect(() => {
    if (loading || busy || error || autoChosen || !single || downloadedOffline) return;
    setAutoChosen(true);
    setProgress('Single module found. Preparing billing terminal...');
    setAutoChoice(single);
  }, [loading, busy, error, autoChosen, single, downloadedOffline]);
  // The choice starts once the page shows what it is doing: a quick answer from the service
  // would otherwise replace the text before it was ever drawn.
  useEffect(() => {
    if (!autoChoice) return;
    setAutoChoice(null);
    void choose(autoChoice);
  }, [autoChoice, choose]);

  return {
    stores,
    choices,
    loading,
    error,
    busy,
    progress,
    downloaded,
    /** The single choice is being prepared for the cashier. */
    preparingSingle: choices.length === 1 && autoChosen && !error && !downloadFailed,
    downloadFailed,
    loadStores,
    choose,
    continueOnline: () => navigate('/billing', { replace: true }),
    /** Offline, the stores shown are the ones last listed; this says which modules are downloaded. */
    offline: downloadedOffline !== null,
    isDownloaded: (storeId: string, moduleCode: string) => downloadedOffline?.has(workspaceKey(storeId, moduleCode)) ?? false,
    /** The workspace billing returns to with "Continue"; null when there is none. */
    inUse: sessionHasWorkspace(readSession()) ? readSession() : null,
  };
}
