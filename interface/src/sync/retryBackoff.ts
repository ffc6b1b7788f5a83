// When work waits in the queue and the service answers, the terminal tries the upload again by
// itself: first after 30 seconds, then after twice as long each time, up to 10 minutes, so that
// a sale refused for a passing reason goes up without anyone pressing Upload.
export const FIRST_RETRY_MS = 30_000;
export const LONGEST_RETRY_MS = 600_000;

/** Runs `run` once after `delayMs`; answers a function that calls it off. */
export type RetrySchedule = (run: () => void, delayMs: number) => () => void;

export const timerSchedule: RetrySchedule = (run, delayMs) => {
  const timer = setTimeout(run, delayMs);
  return () => clearTimeout(timer);
};

export function nextRetryDelay(previousMs: number | null): number {
  return previousMs === null ? FIRST_RETRY_MS : Math.min(previousMs * 2, LONGEST_RETRY_MS);
}

export interface RetryBackoff {
  /**
   * Told after every look at the queue. While work waits one retry is due; once nothing waits
   * (or the service is out of reach, when its return starts a sync anyway) the wait starts over.
   */
  update(workWaits: boolean, retry: () => void): void;
  stop(): void;
}

export function retryBackoff(schedule: RetrySchedule = timerSchedule): RetryBackoff {
  let delay: number | null = null;
  let cancel: (() => void) | null = null;
  const stop = () => {
    cancel?.();
    cancel = null;
  };
  return {
    update(workWaits, retry) {
      if (!workWaits) {
        stop();
        delay = null;
        return;
      }
      if (cancel) return;
      delay = nextRetryDelay(delay);
      cancel = schedule(() => {
        cancel = null;
        retry();
      }, delay);
    },
    stop,
  };
}
