import { describe, expect, it } from 'vitest';
import { retryBackoff, type RetrySchedule } from './retryBackoff';

/** A schedule of the test's own: nothing runs until the test says the time has come. */
function heldSchedule() {
  const due: { run: () => void; delayMs: number; cancelled: boolean }[] = [];
  const schedule: RetrySchedule = (run, delayMs) => {
    const entry = { run, delayMs, cancelled: false };
    due.push(entry);
    return () => void (entry.cancelled = true);
  };
  const fireLast = () => due.at(-1)!.run();
  return { due, schedule, fireLast };
}

describe('upload retry back-off', () => {
  it('waits 30 s, then twice as long after each retry that leaves work waiting, never past 10 minutes', () => {
    const { due, schedule, fireLast } = heldSchedule();
    const backoff = retryBackoff(schedule);
    let retries = 0;
    const retry = () => {
      retries += 1;
      backoff.update(true, retry);
    };
    backoff.update(true, retry);
    for (let n = 0; n < 7; n += 1) fireLast();
    expect(retries).toBe(7);
    expect(due.map((entry) => entry.delayMs / 1000)).toEqual([30, 60, 120, 240, 480, 600, 600, 600]);
  });

  it('keeps one retry due however often it is told work waits, and starts over once the queue is empty', () => {
    const { due, schedule, fireLast } = heldSchedule();
    const backoff = retryBackoff(schedule);
    const retry = () => undefined;
    backoff.update(true, retry);
    backoff.update(true, retry);
    expect(due).toHaveLength(1);
    fireLast();
    backoff.update(true, retry);
    expect(due.at(-1)!.delayMs).toBe(60_000);

    backoff.update(false, retry);
    expect(due.at(-1)!.cancelled).toBe(true);
    backoff.update(true, retry);
    expect(due.at(-1)!.delayMs).toBe(30_000);
    backoff.stop();
    expect(due.at(-1)!.cancelled).toBe(true);
  });
});
