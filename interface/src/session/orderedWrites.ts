// The store's reads are synchronous, so writes to the host are fired and not awaited by the
// caller. They still have to reach the host in the order they were made: a write followed
// by a delete of the same name must not land the other way round.

export interface OrderedWrites {
  /** Runs the task after every earlier task has settled; a failure does not stop later tasks. */
  run(task: () => Promise<void>): Promise<void>;
  /** Resolves once every task queued so far has settled. */
  settled(): Promise<void>;
}

export function createOrderedWrites(): OrderedWrites {
  let tail: Promise<void> = Promise.resolve();
  return {
    run(task) {
      const next = tail.then(task);
      tail = next.catch(() => undefined);
      return next;
    },
    settled: () => tail,
  };
}
