import { describe, expect, it } from 'vitest';
import {
  GSTIN_BAD_CHECK, GSTIN_BAD_PATTERN, GSTIN_BAD_STATE, GSTIN_TOO_SHORT, gstinProblem, gstinStateName, normalisedGstin,
} from './gstin';

describe('a typed GSTIN', () => {
  it.each([
    ['Maharashtra', '27AAPFU0939F1ZV', null, 'Maharashtra'],
    ['Karnataka', '29AAGCB7383J1Z4', null, 'Karnataka'],
    ['Delhi', '07AAACR5055K1Z9', null, 'Delhi'],
    ['Tamil Nadu', '33AAACI1681G1ZW', null, 'Tamil Nadu'],
    ['Telangana', '36AAACH2702H1Z1', null, 'Telangana'],
    ['typed in lower case', '27aapfu0939f1zv', null, 'Maharashtra'],
    ['typed with spaces', ' 27 AAPFU 0939F 1ZV ', null, 'Maharashtra'],
    ['a wrong check character', '27AAPFU0939F1ZA', GSTIN_BAD_CHECK, ''],
    ['two characters swapped', '27AAPFU0993F1ZV', GSTIN_BAD_CHECK, ''],
    ['another state code on the same PAN', '29AAPFU0939F1ZV', GSTIN_BAD_CHECK, ''],
    ['a state code no state has', '45AAPFU0939F1ZV', GSTIN_BAD_STATE, ''],
    ['state code 00', '00AAPFU0939F1ZV', GSTIN_BAD_STATE, ''],
    ['letters for the state code', 'MHAAPFU0939F1ZV', GSTIN_BAD_STATE, ''],
    ['no Z in the fourteenth place', '27AAPFU0939F1XV', GSTIN_BAD_PATTERN, ''],
    ['digits in the PAN letters', '27AAP1U0939F1ZV', GSTIN_BAD_PATTERN, ''],
    ['fourteen characters', '27AAPFU0939F1Z', GSTIN_TOO_SHORT, ''],
    ['sixteen characters', '27AAPFU0939F1ZVV', GSTIN_TOO_SHORT, ''],
    ['nothing', '', GSTIN_TOO_SHORT, ''],
  ])('%s: %s', (_case, typed, problem, state) => {
    expect(gstinProblem(typed)).toBe(problem);
    expect(gstinStateName(typed)).toBe(state);
  });

  it('is read upper-cased without spaces', () => {
    expect(normalisedGstin(' 27aapfu 0939f1zv')).toBe('27AAPFU0939F1ZV');
  });
});
