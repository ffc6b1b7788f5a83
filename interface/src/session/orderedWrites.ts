// The store's reads are synchronous, so writes to the host are fired and not awaited by the
// caller. They go out at once, in the order they were made, and the host serves each of its
// services' calls in the order they arrive: a write followed by a delete of the same name
// lands in that order. Sending at once (rather than each after the previous answer) matters
// because a full load of the page right after a sign-out must not drop removals still queued
// here; a call already sent reaches the host whatever the page does next.

export interface OrderedWrites {
  /** Sends the task now; a failure does not stop later tasks. */
  run(task: () => Promise<void>): Promise<void>;
  /** Resolves once every task sent so far has settled. */
  settled(): Promise<void>;
}

export function createOrderedWrites(): OrderedWrites {
  let outstanding: Promise<void> = Promise.resolve();
  return {
    run(task) {
      const sent = task();
      const previous = outstanding;
      outstanding = Promise.all([previous, sent.catch(() => undefined)]).then(() => undefined);
      return sent;
    },
    settled: () => outstanding,
  };
}
