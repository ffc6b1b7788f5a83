// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { platformWithoutHost, type CredentialService } from '../platform';
import { createFailingCredentials, createMemoryCredentials } from '../platform/testing/memoryCredentials';
import { createMemoryStorage } from '../platform/testing/memoryStorage';
import { readSession, restoreSession, storeSignIn, storeWorkspace } from '../session/sessionStore';
import { App } from './App';
import { credentialNoticeText } from './CredentialNotice';
import { ErrorScreen } from './ErrorScreen';

type Session = 'signed out' | 'token only' | 'working' | 'working, universal';

async function startTerminal(session: Session, credentials: CredentialService = createMemoryCredentials()) {
  await restoreSession(
    { ...platformWithoutHost(), hasHost: true, credentials, storage: createMemoryStorage() },
    localStorage,
  );
  if (session !== 'signed out') storeSignIn('acc-1', 'ref-1', 'org_admin', { name: 'Asha' });
  if (session === 'working') storeWorkspace('store-7', 'MG Road', 'pos_garment');
  if (session === 'working, universal') storeWorkspace('store-7', 'MG Road', 'POS_BAKERY');
}

const reload = vi.fn();

function openAt(path: string) {
  window.history.replaceState(null, '', path);
  const entriesBefore = window.history.length;
  render(<App reload={reload} />);
  return { addedEntries: () => window.history.length - entriesBefore };
}

/** Moves to a path inside the running interface, as a link would: no reload. */
function goTo(path: string) {
  act(() => {
    window.history.pushState(null, '', path);
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
}

/**
 * Makes the screen around this element fail at its next render, as a fault in its code would:
 * a state update of one of its components throws while the update is worked out.
 */
function failInsideScreen(element: Element, message: string) {
  const fiberKey = Object.keys(element).find((key) => key.startsWith('__reactFiber$'))!;
  type Hook = { queue?: { dispatch?: (update: () => never) => void } | null; next: Hook | null };
  for (let fiber = (element as unknown as Record<string, { memoizedState: unknown; return: unknown }>)[fiberKey]; fiber;
    fiber = fiber.return as typeof fiber) {
    for (let hook = fiber.memoizedState as Hook | null; hook && typeof hook === 'object' && 'next' in hook; hook = hook.next) {
      const dispatch = hook.queue?.dispatch;
      if (dispatch) {
        act(() => dispatch(() => {
          throw new Error(message);
        }));
        return;
      }
    }
  }
  throw new Error('no component with state around the element');
}

const heading = () => screen.getByRole('heading', { level: 1 }).textContent;
// The workspace page and the billing frame load their scripts when first shown.
const shownHeading = async () => (await screen.findByRole('heading', { level: 1 })).textContent;
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  reload.mockReset();
});

describe('route table', () => {
  it.each<[Session, string, string, string]>([
    ['signed out', '/', '/login', 'Tavorin'],
    ['signed out', '/workspace', '/login', 'Tavorin'],
    ['signed out', '/billing', '/login', 'Tavorin'],
    ['token only', '/', '/workspace', 'Tavorin'],
    ['token only', '/billing', '/workspace', 'Tavorin'],
    ['token only', '/login', '/login', 'Tavorin'],
    ['working', '/', '/billing', 'Tavorin'],
    ['working', '/index.html', '/billing', 'Tavorin'],
    ['working', '/no/such/screen', '/billing', 'Tavorin'],
    ['working', '/workspace', '/workspace', 'Tavorin'],
    ['working', '/login', '/login', 'Tavorin'],
  ])('%s at %s ends on %s without adding history entries', async (session, path, landing, title) => {
    await startTerminal(session);
    const { addedEntries } = openAt(path);
    expect(window.location.pathname).toBe(landing);
    expect(await shownHeading()).toBe(title);
    expect(addedEntries()).toBe(0);
  });

  it.each<[Session, string, string]>([
    ['working', 'garment-billing-screen', 'MG Road · Garments & Apparel'],
    ['working, universal', 'universal-billing-screen', 'MG Road · POS_BAKERY'],
  ])('%s shows the %s under the workspace', async (session, screenId, subtitle) => {
    await startTerminal(session);
    openAt('/billing');
    expect(await screen.findByTestId(screenId)).toBeTruthy();
    expect(screen.getByTestId('header-subtitle').textContent).toBe(subtitle);
  });

  it('reads the session afresh at every step: sign in, choose a workspace, switch store, log out', async () => {
    await startTerminal('signed out');
    openAt('/');
    expect(window.location.pathname).toBe('/login');

    // What a successful sign-in stores; the next navigation must see it.
    storeSignIn('acc-9', 'ref-9', 'org_user', { name: 'Asha' });
    goTo('/');
    expect(window.location.pathname).toBe('/workspace');

    // What choosing a workspace stores.
    storeWorkspace('store-3', 'Park Street', 'POS_PHARMA');
    goTo('/billing');
    expect(window.location.pathname).toBe('/billing');
    expect((await screen.findByTestId('header-subtitle')).textContent).toBe('Park Street · Pharma POS');

    // The workspace in use stays until another is chosen.
    fireEvent.click(screen.getAllByRole('button', { name: 'Switch store' })[0]);
    await waitFor(() => expect(window.location.pathname).toBe('/workspace'));
    expect(readSession()).toMatchObject({ accessToken: 'acc-9', moduleCode: 'POS_PHARMA' });

    fireEvent.click(await screen.findByRole('button', { name: 'Logout' }));
    await waitFor(() => expect(window.location.pathname).toBe('/login'));
    expect(readSession().accessToken).toBe('');
  });
});

describe('root container', () => {
  it.each([
    ['/billing', 'working', true],
    ['/login', 'working', false],
    ['/workspace', 'token only', false],
  ] as const)('at %s clips to the window height: %s', async (path, session, clipped) => {
    await startTerminal(session);
    openAt(path);
    const style = getComputedStyle(screen.getByTestId('root-container'));
    expect([style.height, style.overflow]).toEqual(clipped ? ['100vh', 'hidden'] : ['', '']);
  });
});

describe('error screen', () => {
  it('replaces the interface when a screen fails, logs it, and reloads at the same path', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await startTerminal('working');
    openAt('/billing');
    failInsideScreen(await screen.findByTestId('garment-billing-screen'), 'The billing screen failed while it was displayed.');

    expect(heading()).toBe('Something went wrong');
    expect(screen.getByRole('alert').textContent).toBe('The billing screen failed while it was displayed.');
    const crash = logged.mock.calls.find(([first]) => first === 'Desktop app crashed:');
    expect(crash?.[1]).toBeInstanceOf(Error);
    expect(crash?.[2]).toBe('at /billing');

    click('Reload app');
    expect(reload).toHaveBeenCalledTimes(1);
    expect(window.location.pathname).toBe('/billing');
    cleanup();
    openAt(window.location.pathname);
    expect(await screen.findByTestId('garment-billing-screen')).toBeTruthy();
  });

  it.each([new Error(''), {}, null, 'plain text'])('falls back to the default text for a failure without a message: %j', (failure) => {
    render(<ErrorScreen failure={failure} />);
    expect(screen.getByRole('alert').textContent).toBe('The desktop app hit an unexpected error.');
  });
});

describe('credential notice', () => {
  it.each([
    ['a working credential store', createMemoryCredentials(), false],
    ['a failing credential store', createFailingCredentials(), true],
  ])('with %s shows the notice: %s', async (_name, credentials, shown) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await startTerminal('signed out', credentials);
    openAt('/login');
    expect(screen.queryByText(credentialNoticeText) !== null).toBe(shown);
  });
});
