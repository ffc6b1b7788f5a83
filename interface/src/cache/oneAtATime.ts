// Read-then-write steps that hand out numbers must not interleave: every database call is a
// separate asynchronous round trip and no transaction is used, so two overlapping runs could
// both read the same value. Tasks given the same key run strictly one after another.
const lastTaskOf = new Map<string, Promise<void>>();

export function oneAtATime<T>(key: string, task: () => Promise<T>): Promise<T> {
  const previous = lastTaskOf.get(key) ?? Promise.resolve();
  const result = previous.then(task);
  const settled = result.then(
    () => undefined,
    () => undefined,
  );
  lastTaskOf.set(key, settled);
  void settled.then(() => {
    if (lastTaskOf.get(key) === settled) lastTaskOf.delete(key);
  });
  return result;
}
