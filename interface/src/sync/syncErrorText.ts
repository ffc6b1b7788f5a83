// What the cashier (or whoever set the terminal up) reads when a sync request failed. The
// common set-up mistakes get a text that says what to do about them.
import { answerMessage } from '../session/failureMessage';

export const syncErrorTexts = {
  unknown: 'Unknown sync error.',
  notDeployed: 'Offline sync API is not deployed on this server. Deploy the billing service\'s sync and desktop routes, '
    + 'or point the API base URL setting at a server that has the "/api/sync" and "/api/desktop" routes.',
  notFound: 'Sync API not found (404). Deploy backend desktop/sync routes on your API server.',
  sessionExpired: 'Session expired. Please log out and log in again.',
  serverError: 'Server error during sync. Run the billing service\'s database migration for the desktop sync tables, then try again.',
  noWritePermission: 'Local database write permission missing. Restart the desktop app after the latest update, '
    + 'so that it can write to its offline database again.',
  fallback: 'Initial sync failed. You can retry from billing or continue online without offline cache.',
} as const;

interface FailedRequest {
  message?: unknown;
  response?: { status?: unknown; data?: unknown };
}

export function syncErrorText(error: unknown): string {
  if (error === null || error === undefined) return syncErrorTexts.unknown;
  const failure = (typeof error === 'object' ? error : { message: String(error) }) as FailedRequest;
  const body = failure.response?.data;
  if (typeof body === 'string' && body.trim() !== '') {
    // An answer in plain text naming the route is the web server's own "no such route" page.
    if (body.includes('Cannot GET') || body.includes('Cannot POST')) return syncErrorTexts.notDeployed;
    return body.trim();
  }
  const serviceSaid = answerMessage(error);
  if (serviceSaid) return serviceSaid;
  const status = failure.response?.status;
  if (status === 404) return syncErrorTexts.notFound;
  if (status === 401) return syncErrorTexts.sessionExpired;
  if (status === 500) return syncErrorTexts.serverError;
  const message = typeof failure.message === 'string' ? failure.message.trim() : '';
  if (/not allowed|allow-execute|permission/i.test(message)) return syncErrorTexts.noWritePermission;
  return message || syncErrorTexts.fallback;
}
