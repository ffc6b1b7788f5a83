import { describe, expect, it } from 'vitest';
import { ApiError } from '../session/apiClient';
import { syncErrorText, syncErrorTexts } from './syncErrorText';

function failed(status: number, data: unknown, message = `Request failed with status code ${status}`) {
  const request = { url: '/sync/bootstrap' };
  return new ApiError(message, request, { data, status, statusText: '', headers: {}, request });
}

describe('sync error text', () => {
  it.each([
    ['no error', undefined, syncErrorTexts.unknown],
    ['a missing route, whatever the status', failed(200, '<pre>Cannot POST /api/desktop/register-device</pre>'), syncErrorTexts.notDeployed],
    ['a missing GET route', failed(404, 'Cannot GET /api/sync/bootstrap'), syncErrorTexts.notDeployed],
    ['other text, trimmed', failed(502, '  Bad gateway \n'), 'Bad gateway'],
    ['the service\'s message before its status', failed(404, { success: false, message: 'Store not found' }), 'Store not found'],
    ['404 without a message', failed(404, ''), syncErrorTexts.notFound],
    ['401 without a message', failed(401, { success: false }), syncErrorTexts.sessionExpired],
    ['500 without a message', failed(500, ''), syncErrorTexts.serverError],
    ['other status without a message', failed(418, ''), 'Request failed with status code 418'],
    ['the host refused a database write', new Error(' operation not allowed: sql.execute '), syncErrorTexts.noWritePermission],
    ['a permission problem in other words', new Error('Permission denied'), syncErrorTexts.noWritePermission],
    ['a failure with a message of its own', new Error(' Network Error '), 'Network Error'],
    ['a failure with no message', new Error('  '), syncErrorTexts.fallback],
    ['a bare text', 'disk full', 'disk full'],
  ])('%s', (_case, error, text) => {
    expect(syncErrorText(error)).toBe(text);
  });
});
