/** The text of a failure for the developer log: its message, never the record around it. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
