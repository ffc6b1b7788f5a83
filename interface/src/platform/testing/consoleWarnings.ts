// Background work reports trouble as console warnings; tests read them instead of printing them.
import { vi } from 'vitest';

/** Captures console warnings until the test restores its mocks; each entry is one call's arguments. */
export function captureWarnings(): unknown[][] {
  const warnings: unknown[][] = [];
  vi.spyOn(console, 'warn').mockImplementation((...args: unknown[]) => void warnings.push(args));
  return warnings;
}
