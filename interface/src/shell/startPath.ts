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

/**
 * Where a full load of the start document lands: "/" and "/index.html" (which the route table
 * sends to "/") go to the screen of the session state; any other path is left to the route table.
 */
export function landingPath(pathname: string, state: SessionState): string {
  return pathname === '/' || pathname === '/index.html' ? startPathFor(state) : pathname;
}
