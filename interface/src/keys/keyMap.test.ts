import { describe, expect, it } from 'vitest';
import { actionFor, chordText, KEY_MAP, keyText, RESERVED_CHORDS, withKeyHint, type KeyChord } from './keyMap';

const press = (chord: KeyChord) => ({ key: chord.key, ctrlKey: !!chord.ctrl, altKey: !!chord.alt, shiftKey: !!chord.shift });

describe('the key map', () => {
  it('gives every action its own key, and every key back its action', () => {
    const chords = KEY_MAP.map((binding) => chordText(binding.chord));
    expect(new Set(chords).size).toBe(chords.length);
    expect(new Set(KEY_MAP.map((binding) => binding.action)).size).toBe(KEY_MAP.length);
    for (const binding of KEY_MAP) expect(actionFor(press(binding.chord))).toBe(binding.action);
  });

  it('takes no key the web view or Windows keeps for itself', () => {
    for (const chord of RESERVED_CHORDS) expect(actionFor(press(chord)), chordText(chord)).toBeNull();
  });

  it('reads letters whatever the caps lock, and only with the exact modifiers', () => {
    expect(actionFor({ key: 'S', ctrlKey: true, altKey: false, shiftKey: false })).toBe('saveDraft');
    expect(actionFor({ key: 's', ctrlKey: false, altKey: false, shiftKey: false })).toBeNull();
    expect(actionFor({ key: 'F10', ctrlKey: false, altKey: false, shiftKey: true })).toBeNull();
    expect(actionFor({ key: 'F10', ctrlKey: false, altKey: false, shiftKey: false, metaKey: true })).toBeNull();
    expect(actionFor({ key: 'ArrowUp', ctrlKey: false, altKey: false, shiftKey: false })).toBeNull();
  });

  it('writes keys as the cashier reads them on buttons and in the legend', () => {
    expect(withKeyHint('SAVE & PRINT', 'saveAndPrint')).toBe('SAVE & PRINT (F10)');
    expect(keyText('saveDraft')).toBe('Ctrl+S');
    expect(keyText('quantityUp')).toBe('Alt+↑');
    expect(keyText('removeLine')).toBe('Ctrl+Del');
  });
});
