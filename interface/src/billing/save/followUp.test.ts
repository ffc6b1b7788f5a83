import { afterEach, describe, expect, it, vi } from 'vitest';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { runFollowUp } from './followUp';

describe('a follow-up step of an accepted sale', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['succeeds at once', 0, 1, []],
    ['fails twice, then succeeds on the second retry', 2, 3, [10, 20]],
    ['fails every time, and is given up after the last delay', 9, 4, [10, 20, 30]],
  ])('%s', async (_case, failures, attempts, delays) => {
    const warnings = captureWarnings();
    let tries = 0;
    const scheduled: number[] = [];
    const pending: (() => void)[] = [];
    const step = () => (++tries <= failures ? Promise.reject(new Error('database is locked')) : Promise.resolve());
    // The first attempt is over before any retry runs; the save does not wait for retries.
    await runFollowUp('cached stock', step, [10, 20, 30], (run, delayMs) => {
      scheduled.push(delayMs);
      pending.push(run);
    });
    expect(tries).toBe(Math.min(1, attempts));
    while (pending.length > 0) {
      pending.shift()!();
      await vi.waitFor(() => expect(tries).toBeGreaterThanOrEqual(Math.min(attempts, scheduled.length + 1)));
    }
    expect(tries).toBe(attempts);
    expect(scheduled).toEqual(delays);
    expect(warnings).toHaveLength(failures === 0 ? 0 : Math.min(failures, 4));
    if (failures > 0) expect(String(warnings[0][1])).toBe('database is locked');
  });
});
