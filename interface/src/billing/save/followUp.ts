// Steps that follow a sale already accepted (the service's answer, or the queue entry written):
// tidying the draft it replaces and the cached stock. The sale stands whatever they do, so a
// failing step is logged and tried again later, never reported as a failed save.
export const FOLLOW_UP_RETRY_DELAYS_MS: readonly number[] = [5_000, 30_000, 120_000, 600_000];

type Schedule = (run: () => void, delayMs: number) => unknown;

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * Runs the step now; on failure again after each of the delays until it succeeds. Resolves once
 * the first attempt is over, whatever its outcome.
 */
export async function runFollowUp(
  name: string,
  step: () => Promise<void>,
  delaysMs: readonly number[] = FOLLOW_UP_RETRY_DELAYS_MS,
  schedule: Schedule = (run, delayMs) => setTimeout(run, delayMs),
): Promise<void> {
  const attempt = async (retry: number): Promise<void> => {
    try {
      await step();
    } catch (failure) {
      const delay = delaysMs[retry];
      if (delay === undefined) {
        console.warn(`Billing follow-up "${name}" failed for good:`, messageOf(failure));
        return;
      }
      console.warn(`Billing follow-up "${name}" failed; trying again later:`, messageOf(failure));
      schedule(() => void attempt(retry + 1), delay);
    }
  };
  await attempt(0);
}
