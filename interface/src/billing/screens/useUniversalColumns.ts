// The universal grid's column state: the cached module setup at once, then the service's, and
// the cashier's choice kept per workspace.
import { useCallback, useEffect, useState } from 'react';
import { failureMessage } from '../../session/failureMessage';
import { webViewSettingsArea } from '../../session/persistentSettings';
import { endpoints } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { loadModuleSetup, saveModuleSetup } from '../../sync/referenceCaches';
import { applyModuleSetup, columnChoiceKey, initialColumnState, toggleColumn, type UniversalColumnState } from './universalColumns';

// A service that hangs must not hide the bill: the cached setup shows at once, and without one
// the grid shows its core columns once this wait is over. The service's setup, whenever it
// comes, still lays the grid out.
export const SETUP_WAIT_MS = 5000;

export interface UniversalColumns {
  columns: UniversalColumnState;
  loading: boolean;
  toggle: (id: string) => void;
}

function storedChoice(): string | null {
  const { storeId, moduleCode } = readSession();
  return webViewSettingsArea().getItem(columnChoiceKey(storeId, moduleCode));
}

export function useUniversalColumns(services: TerminalServices): UniversalColumns {
  const [{ platform: p, client }] = useState(services);
  const [columns, setColumns] = useState(initialColumnState);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let current = true;
    const apply = (setup: unknown) => {
      if (current) setColumns(applyModuleSetup(setup, storedChoice()));
    };
    const shown = () => {
      if (current) setLoading(false);
    };
    let waited: ReturnType<typeof setTimeout> | undefined;
    const load = async () => {
      const { storeId, moduleCode } = readSession();
      if (!storeId || !moduleCode) return;
      const cached = await loadModuleSetup(storeId, moduleCode, { platform: p }).catch(() => null);
      if (cached) {
        apply(cached.data);
        shown();
      } else {
        waited = setTimeout(shown, SETUP_WAIT_MS);
      }
      try {
        const reply = await client().get<{ data?: unknown } | null>(endpoints.moduleSetup);
        const setup = reply.data?.data;
        if (setup !== undefined && setup !== null) {
          await saveModuleSetup(storeId, moduleCode, setup, { platform: p });
          apply(setup);
        }
      } catch (failure) {
        console.warn('Module setup request failed:', failureMessage(failure));
        if (!cached && current) setColumns(initialColumnState());
      }
    };
    void load().finally(() => {
      clearTimeout(waited);
      shown();
    });
    return () => {
      current = false;
      clearTimeout(waited);
    };
  }, [p, client]);

  const toggle = useCallback((id: string) => {
    setColumns((state) => {
      const visibleColumns = toggleColumn(state.visibleColumns, id);
      const { storeId, moduleCode } = readSession();
      webViewSettingsArea().setItem(columnChoiceKey(storeId, moduleCode), JSON.stringify(visibleColumns));
      return { ...state, visibleColumns };
    });
  }, []);

  return { columns, loading, toggle };
}
