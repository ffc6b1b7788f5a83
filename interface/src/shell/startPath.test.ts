import { describe, expect, it } from 'vitest';
import type { SessionState } from '../session/sessionStore';
import { landingPath } from './startPath';

describe('landing of a full load', () => {
  it.each<[string, SessionState, string]>([
    ['/index.html', 'signedOut', '/login'],
    ['/index.html', 'signedInWithoutWorkspace', '/workspace'],
    ['/', 'working', '/billing'],
    // Screens and unknown paths are the route table's to decide.
    ['/login', 'working', '/login'],
    ['/billing', 'signedOut', '/billing'],
    ['/no/such/screen', 'working', '/no/such/screen'],
  ])('%s while %s lands on %s', (path, state, landing) => {
    expect(landingPath(path, state)).toBe(landing);
  });
});
