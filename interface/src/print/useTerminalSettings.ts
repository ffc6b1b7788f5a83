// Settings that belong to this terminal rather than the organisation: its printers and the
// last bill it printed. Kept in the web view's storage with a durable copy through the host.
import { useMemo } from 'react';
import type { Platform } from '../platform';
import { createPersistentSettings, type PersistentSettings } from '../session/persistentSettings';

export function useTerminalSettings(p: Platform): PersistentSettings {
  return useMemo(() => createPersistentSettings(window.localStorage, p.storage), [p]);
}
