// Stored JSON texts (payloads, module data) are written by the terminal, but a row from an
// older build or a damaged file must not stop the work around it: what does not read as an
// object reads as nothing.

/** The object the text holds, or null when it is not JSON or not a plain object. */
export function readJsonObject(text: unknown): Record<string, unknown> | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(String(text));
  } catch {
    return null;
  }
  return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null;
}
