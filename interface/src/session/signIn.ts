// Signing a cashier in: one attempt posts the sign-in request with every status accepted,
// so the page reads the status itself; a clash with another desktop session is settled by
// asking the cashier; roles that may not bill are refused before anything is stored.
import type { ApiClient } from './apiClient';
import { endpoints } from './serviceEndpoints';
import type { SessionUser } from './sessionRules';

export const signInMessages = {
  tooManyAttempts: 'Too many login attempts. Please wait a few minutes and try again.',
  clashQuestion:
    'You are already logged in on another desktop terminal. Continue here and replace that desktop session? Your web browser will stay signed in.',
  cancelled: 'Login cancelled — active session on another device.',
  failed: 'Login failed.',
  refusedRole: 'This desktop app is for store billing users only (org admin / org user).',
  unknown: 'Unable to login.',
} as const;

export const clashCode = 'ALREADY_LOGGED_IN_OTHER_DEVICE';

export interface SignInSteps {
  client: Pick<ApiClient, 'post'>;
  deviceId(): string;
  deviceType(): string;
  isAllowedRole(role: string): boolean;
  storeSignIn(accessToken: string, refreshToken: string, role: string, user: SessionUser): void;
  /** The web view's yes/no question. */
  confirm(question: string): boolean;
}

/** Fails with the cashier's text; nothing is stored unless it succeeds. */
export class SignInFailure extends Error {}

type Reply = Record<string, unknown>;

function replyRecord(data: unknown): Reply {
  return data && typeof data === 'object' && !Array.isArray(data) ? (data as Reply) : {};
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

async function attempt(steps: SignInSteps, email: string, password: string, force: boolean): Promise<void> {
  const response = await steps.client.post(
    endpoints.login,
    {
      email: email.trim().toLowerCase(),
      password,
      deviceId: steps.deviceId(),
      deviceType: steps.deviceType(),
      forceLogin: force,
    },
    { acceptEveryStatus: true },
  );
  const reply = replyRecord(response.data);
  const message = text(reply.message);

  if (response.status === 429) throw new SignInFailure(message || signInMessages.tooManyAttempts);
  if (response.status === 409 && reply.code === clashCode && !force) {
    if (!steps.confirm(signInMessages.clashQuestion)) throw new SignInFailure(signInMessages.cancelled);
    return attempt(steps, email, password, true);
  }
  if (response.status < 200 || response.status > 299) throw new SignInFailure(message || signInMessages.failed);

  const user = replyRecord(reply.user);
  const role = text(user.user_type) || 'org_admin';
  if (!steps.isAllowedRole(role)) throw new SignInFailure(signInMessages.refusedRole);
  steps.storeSignIn(text(reply.accessToken), text(reply.refreshToken), role, user);
}

/** Signs in; fails with the message the page shows. */
export async function signIn(steps: SignInSteps, email: string, password: string): Promise<void> {
  try {
    await attempt(steps, email, password, false);
  } catch (failure) {
    const message = failure instanceof Error ? failure.message : '';
    throw new SignInFailure(message || signInMessages.unknown);
  }
}

/** The e-mail form the page accepts before it submits. */
export function looksLikeEmail(email: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email.trim());
}
