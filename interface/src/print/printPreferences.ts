// The organisation's print preferences as the print dialog uses them: the defaults with the
// stored record laid over them. Keys this terminal does not know ride along untouched, so a
// save from here never drops what another client stored.
import { DEFAULT_COPY_LABEL } from './printDocument';
import { DEFAULT_PAPER_SIZE, DEFAULT_TEMPLATE_ID } from './templateRegistry';

export interface EffectivePrintPreferences {
  defaultTemplateId: unknown;
  defaultPaperSize: unknown;
  showAmountInWords: unknown;
  copyLabel: unknown;
  [key: string]: unknown;
}

export const defaultPrintPreferences: EffectivePrintPreferences = {
  defaultTemplateId: DEFAULT_TEMPLATE_ID,
  defaultPaperSize: DEFAULT_PAPER_SIZE,
  showAmountInWords: true,
  copyLabel: DEFAULT_COPY_LABEL,
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A stored key wins even when empty; anything but a record counts as nothing stored. */
export function effectivePreferences(stored: unknown): EffectivePrintPreferences {
  return { ...defaultPrintPreferences, ...(isRecord(stored) ? stored : {}) };
}

export function preferencesWithDefault(preferences: EffectivePrintPreferences, templateId: string, paper: string): EffectivePrintPreferences {
  return { ...preferences, defaultTemplateId: templateId, defaultPaperSize: paper };
}

/** The print preferences inside a record of organisation settings. */
export function storedPreferencesOf(settings: unknown): unknown {
  return isRecord(settings) ? settings.printPreferences : undefined;
}
