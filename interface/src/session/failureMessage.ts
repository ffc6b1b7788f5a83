/** The text of a failure for the developer log: its message, never the record around it. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The message the service gave in its answer to a failed request, or empty text. */
export function answerMessage(failure: unknown): string {
  const data = (failure as { response?: { data?: unknown } } | null)?.response?.data;
  const message = typeof data === 'object' && data !== null ? (data as Record<string, unknown>).message : undefined;
  return typeof message === 'string' ? message : '';
}

/** What went wrong in the service's words when it answered, else the failure's own message. */
export function serviceMessage(failure: unknown): string {
  return answerMessage(failure) || failureMessage(failure);
}
