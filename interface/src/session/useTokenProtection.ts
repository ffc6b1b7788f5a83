import { useSyncExternalStore } from 'react';
import { subscribeToTokenProtection, tokensOutliveThisRun } from './sessionStore';

/** False while the sign-in will not outlive this run (no protected credential store). */
export function useTokensOutliveThisRun(): boolean {
  return useSyncExternalStore(subscribeToTokenProtection, tokensOutliveThisRun);
}
