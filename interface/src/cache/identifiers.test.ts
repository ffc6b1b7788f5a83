import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { isTempId, newQueueId, newTempCustomerId, newTempProductIds } from './identifiers';
import { timeStamp } from './timeStamp';

const noUuid = {
  now: () => TEST_NOW,
  randomUuid: () => {
    throw new Error('no UUID source');
  },
};

describe('identifiers', () => {
  it('makes queue ids from the UUID source', () => {
    const p = createTestPlatform();
    expect(newQueueId(p)).toBe('00000000-0000-4000-8000-000000000001');
    expect(newQueueId(p)).toBe('00000000-0000-4000-8000-000000000002');
    expect(newQueueId(platformWithoutHost())).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it.each([
    [0.5, `q-${TEST_NOW}-i`],
    [0.123456789, `q-${TEST_NOW}-4fzzzxj`],
    [0, `q-${TEST_NOW}-`],
  ])('falls back to time and base-36 digits without a UUID source (random %s)', (fraction, id) => {
    expect(newQueueId(noUuid, () => fraction)).toBe(id);
  });

  it('makes temp ids of each kind, a product id before its variant id', () => {
    const fractions = [0.123456789, 0.5];
    const p = createTestPlatform();
    expect(newTempCustomerId(p, () => 0.123456789)).toBe(`temp-cust-${TEST_NOW}-4fzzz`);
    expect(newTempProductIds(p, () => fractions.shift()!)).toEqual({
      productId: `temp-prod-${TEST_NOW}-4fzzz`,
      variantId: `temp-var-${TEST_NOW}-i`,
    });
    expect(newTempCustomerId(platformWithoutHost())).toMatch(/^temp-cust-\d{13}-[0-9a-z]{0,5}$/);
    expect([isTempId(newTempCustomerId(p)), isTempId('cust-1'), isTempId('TEMP-cust-1')]).toEqual([true, false, false]);
  });

  it.each([
    [0, '1970-01-01T00:00:00.000Z'],
    [TEST_NOW + 7, '2026-01-01T00:00:00.007Z'],
    [253402300799999, '9999-12-31T23:59:59.999Z'],
  ])('writes time %s as 24 characters of UTC', (now, text) => {
    expect(timeStamp({ now: () => now })).toBe(text);
  });
});
