import { describe, expect, it } from 'vitest';
import { readScannerKey, scannedCodes, type TimedKey } from './scannerInput';

/** The keys of a text and then Enter, `gap` ms apart, from `start`. */
function typed(text: string, gap: number, start = 1000, enterGap = gap): TimedKey[] {
  const keys = [...text].map((key, at) => ({ key, at: start + at * gap }));
  return [...keys, { key: 'Enter', at: start + (text.length - 1) * gap + enterGap }];
}

describe('telling a scanner from a person', () => {
  it.each<[string, TimedKey[], string[]]>([
    ['an EAN-13 at 4 ms a key', typed('8901234567890', 4), ['8901234567890']],
    ['a code with keys 40 ms apart, the slowest a scanner is taken at', typed('MFH1001', 40), ['MFH1001']],
    ['a person typing 100 ms a key', typed('8901234567890', 100), []],
    ['a person typing 41 ms a key', typed('12345', 41), []],
    ['a quick pair a person rolled, then Enter', typed('ab', 5), []],
    ['three quick keys: too short for a code', typed('123', 5), []],
    ['the shortest code, four keys', typed('1234', 5), ['1234']],
    ['a code whose Enter comes late: a person pressed it', typed('8901234567890', 4, 1000, 300), []],
    ['a code with one slow key in it: only the quick tail counts', [
      ...typed('8901', 4).slice(0, -1), ...typed('234567', 4, 2000)], ['234567']],
    ['capitals with Shift between the keys', [
      { key: 'Shift', at: 0 }, { key: 'M', at: 2 }, { key: 'Shift', at: 4 }, { key: 'F', at: 6 }, { key: 'H', at: 9 }, { key: '1', at: 12 }, { key: 'Enter', at: 15 }], ['MFH1']],
    ['a Ctrl key in the middle breaks the code', [
      { key: '1', at: 0 }, { key: '2', at: 3 }, { key: 's', at: 6, ctrlKey: true }, { key: '3', at: 9 }, { key: '4', at: 12 }, { key: 'Enter', at: 15 }], []],
    ['two codes one after another', [...typed('11112222', 4, 0), ...typed('33334444', 4, 200)], ['11112222', '33334444']],
    ['Enter alone', [{ key: 'Enter', at: 0 }], []],
    ['a quick run ended by Ctrl+Enter, the print dialog\'s key', [...typed('12345', 4).slice(0, -1), { key: 'Enter', at: 1020, ctrlKey: true }], []],
  ])('%s', (_case, presses, codes) => {
    expect(scannedCodes(presses)).toEqual(codes);
  });

  it('marks the key that begins a burst, so what it typed can be taken back', () => {
    const first = readScannerKey(null, { key: '8', at: 0 });
    expect(first).toEqual({ burst: { text: '8', lastAt: 0 }, startsBurst: true, scanned: null });
    expect(readScannerKey(first.burst, { key: '9', at: 3 }).startsBurst).toBe(false);
    expect(readScannerKey(first.burst, { key: '9', at: 300 }).startsBurst).toBe(true);
  });
});
