import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { localServiceForSuite } from '../platform/testing/localService';
import { createNodeHttpService } from '../platform/testing/nodeHttpService';
import { createApiClient, type ApiClient, type ApiResponse } from './apiClient';
import { isAllowedRole, type SessionUser } from './sessionRules';
import { signIn, signInMessages, type SignInSteps } from './signIn';

interface Stored {
  accessToken: string;
  refreshToken: string;
  role: string;
  user: SessionUser;
}

/** Sign-in steps over a client, recording what was posted, asked and stored. */
function stepsWith(client: Pick<ApiClient, 'post'>, deviceId: string, answer = false) {
  const posted: Record<string, unknown>[] = [];
  const asked: string[] = [];
  const stored: Stored[] = [];
  const steps: SignInSteps = {
    client: {
      post: (url, data, options) => {
        posted.push(data as Record<string, unknown>);
        return client.post(url, data, options);
      },
    },
    deviceId: () => deviceId,
    deviceType: () => 'DESKTOP_TERMINAL',
    isAllowedRole,
    storeSignIn: (accessToken, refreshToken, role, user) => void stored.push({ accessToken, refreshToken, role, user }),
    confirm: (question) => {
      asked.push(question);
      return answer;
    },
  };
  return { steps, posted, asked, stored };
}

const failureOf = (promise: Promise<unknown>) => promise.then(() => 'signed in', (error: Error) => error.message);

describe('signing in against the local billing service', () => {
  const service = localServiceForSuite({ TAVORIN_LOGIN_MAX_FAILURES: '3' });
  let client: ApiClient;
  beforeAll(() => {
    const http = createNodeHttpService();
    client = createApiClient({
      baseUrl: service.baseUrl,
      http: () => http,
      session: { readSession: () => ({ accessToken: '', refreshToken: '', role: '', storeId: '', storeName: '', moduleCode: '', user: null }), storeRenewedTokens: () => {}, clearSession: () => {} },
      reloadAtLogin: () => {},
    });
  });

  let device = 0;
  let deviceId: string;
  beforeEach(() => {
    device += 1;
    deviceId = `00000000-0000-4000-8000-${String(device).padStart(12, '0')}`;
  });

  it('sends the e-mail trimmed and lower-cased, the password as typed, and stores the session', async () => {
    const { steps, posted, stored } = stepsWith(client, deviceId);
    await signIn(steps, '  Cashier@Demo.Tavorin.TEST ', 'tavorin-demo');
    expect(posted).toEqual([{ email: 'cashier@demo.tavorin.test', password: 'tavorin-demo', deviceId, deviceType: 'DESKTOP_TERMINAL', forceLogin: false }]);
    expect(stored).toHaveLength(1);
    expect(stored[0].role).toBe('org_user');
    expect(stored[0].accessToken).not.toBe('');
    expect(stored[0].user).toMatchObject({ email: 'cashier@demo.tavorin.test' });
  });

  it.each([
    ['a wrong password', 'owner@demo.tavorin.test', 'not-the-password', /./],
    ['a password with blanks around it', 'owner@demo.tavorin.test', ' tavorin-demo ', /./],
    ['a role that may not bill', 'auditor@demo.tavorin.test', 'tavorin-demo', signInMessages.refusedRole],
  ])('refuses %s and stores nothing', async (_case, email, password, message) => {
    const { steps, stored } = stepsWith(client, deviceId);
    const failure = await failureOf(signIn(steps, email, password));
    expect(failure).not.toBe('signed in');
    expect(failure).toMatch(message);
    expect(stored).toEqual([]);
  });

  it('asks before replacing a session on another terminal: declining sends nothing more', async () => {
    await signIn(stepsWith(client, deviceId, true).steps, 'owner@demo.tavorin.test', 'tavorin-demo');
    const other = stepsWith(client, `${deviceId.slice(0, -1)}f`, false);
    expect(await failureOf(signIn(other.steps, 'owner@demo.tavorin.test', 'tavorin-demo'))).toBe(signInMessages.cancelled);
    expect(other.asked).toEqual([signInMessages.clashQuestion]);
    expect(other.posted).toHaveLength(1);
    expect(other.stored).toEqual([]);
  });

  it('asks before replacing a session on another terminal: accepting signs in with forceLogin', async () => {
    await signIn(stepsWith(client, deviceId, true).steps, 'owner@demo.tavorin.test', 'tavorin-demo');
    const other = stepsWith(client, `${deviceId.slice(0, -1)}e`, true);
    await signIn(other.steps, 'owner@demo.tavorin.test', 'tavorin-demo');
    expect(other.posted.map((body) => body.forceLogin)).toEqual([false, true]);
    expect(other.stored[0].role).toBe('org_admin');
  });

  it('shows the service message after too many wrong passwords', async () => {
    const { steps } = stepsWith(client, deviceId);
    const messages: string[] = [];
    for (let i = 0; i < 5; i += 1) messages.push(await failureOf(signIn(steps, 'solo@demo.tavorin.test', `wrong-${i}`)));
    expect(messages.at(-1)).not.toBe(messages[0]);
    expect(messages.at(-1)).toMatch(/too many/i);
  });
});

describe('signing in on replies the service does not give on demand', () => {
  function scripted(...replies: Partial<ApiResponse>[]): Pick<ApiClient, 'post'> {
    return {
      post: async () => {
        const reply = replies.shift();
        if (!reply) throw new Error('Network Error');
        return { data: '', status: 200, statusText: '', headers: {}, request: { url: '' }, ...reply } as ApiResponse<never>;
      },
    };
  }

  it.each([
    ['2xx without a user signs in as org_admin', { status: 200, data: { accessToken: 'a', refreshToken: 'r' } }, 'signed in', 'org_admin'],
    ['a user_type in capitals is allowed and kept', { status: 200, data: { accessToken: 'a', user: { user_type: 'ORG_USER' } } }, 'signed in', 'ORG_USER'],
    ['429 without a message', { status: 429, data: '' }, signInMessages.tooManyAttempts, null],
    ['409 without the clash code fails at once', { status: 409, data: { message: 'Account locked' } }, 'Account locked', null],
    ['401 is shown like any failure', { status: 401, data: {} }, signInMessages.failed, null],
  ])('%s', async (_case, reply, outcome, role) => {
    const { steps, stored, asked } = stepsWith(scripted(reply), 'd');
    expect(await failureOf(signIn(steps, 'a@b.in', 'x'))).toBe(outcome);
    expect(stored.map((s) => s.role)).toEqual(role ? [role] : []);
    expect(asked).toEqual([]);
  });

  it('a second 409 after accepting fails with its message, and no reply reads "Network Error"', async () => {
    const clash = { status: 409, data: { code: 'ALREADY_LOGGED_IN_OTHER_DEVICE' } };
    const twice = stepsWith(scripted(clash, { ...clash, data: { ...clash.data, message: 'Still signed in elsewhere' } }), 'd', true);
    expect(await failureOf(signIn(twice.steps, 'a@b.in', 'x'))).toBe('Still signed in elsewhere');
    expect(await failureOf(signIn(stepsWith(scripted(), 'd').steps, 'a@b.in', 'x'))).toBe('Network Error');
  });
});
