import { describe, expect, it } from 'vitest';
import { defaultPrintPreferences, effectivePreferences, preferencesWithDefault } from './printPreferences';

const defaults = {
  defaultTemplateId: 'thermal_compact',
  defaultPaperSize: '80mm',
  showAmountInWords: true,
  copyLabel: 'ORIGINAL FOR RECIPIENT',
};

describe('effective print preferences', () => {
  it('start from the documented defaults', () => {
    expect(defaultPrintPreferences).toEqual(defaults);
  });

  it.each([
    ['nothing stored', undefined, defaults],
    ['null', null, defaults],
    ['a list', ['standard_gst_a4'], defaults],
    ['text', 'standard_gst_a4', defaults],
    ['a partial record', { defaultTemplateId: 'standard_gst_a4' }, { ...defaults, defaultTemplateId: 'standard_gst_a4' }],
    ['empty values', { copyLabel: '', showAmountInWords: false }, { ...defaults, copyLabel: '', showAmountInWords: false }],
    ['unknown keys', { footerNote: 'Thank you', defaultPaperSize: 'A4' }, { ...defaults, defaultPaperSize: 'A4', footerNote: 'Thank you' }],
  ])('%s', (_, stored, expected) => {
    expect(effectivePreferences(stored)).toEqual(expected);
  });

  it('a new default keeps every other key, known or not', () => {
    const stored = effectivePreferences({ copyLabel: 'DUPLICATE', footerNote: 'Thank you' });
    expect(preferencesWithDefault(stored, 'bill_of_supply', 'A4')).toEqual({
      defaultTemplateId: 'bill_of_supply', defaultPaperSize: 'A4', showAmountInWords: true, copyLabel: 'DUPLICATE', footerNote: 'Thank you',
    });
  });
});
