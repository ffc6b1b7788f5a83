import type { SessionState } from '../session/sessionStore';

const startPaths: Record<SessionState, string> = {
  signedOut: '/login',
  signedInWithoutWorkspace: '/workspace',
  working: '/billing',
};

/** Where "/" sends the terminal for a session state. */
export function startPathFor(state: SessionState): string {
  return startPaths[state];
}
