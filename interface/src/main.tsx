import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { startPlatform } from './platform';
import { readSession, restoreSession, sessionState } from './session/sessionStore';
import { App } from './shell/App';
import { AppTheme } from './theme/AppTheme';
import { ErrorScreen } from './shell/ErrorScreen';
import { landingPath } from './shell/startPath';

// The first route decision reads the session, so the host's platform is connected and the
// tokens and the durable copy of the settings are restored before anything renders.
async function start(root: HTMLElement): Promise<void> {
  // Marks of the start, read by the cold-start benchmark.
  performance.mark('tavorin:script');
  const view = createRoot(root);
  try {
    await restoreSession(await startPlatform());
    performance.mark('tavorin:session');
  } catch (failure) {
    // Without the host there is nothing to bill with; say so instead of leaving a blank window.
    console.error('Desktop app crashed:', failure, `at ${window.location.pathname}`);
    view.render(
      <AppTheme>
        <ErrorScreen failure={failure} />
      </AppTheme>,
    );
    return;
  }
  // The host opens "/index.html", which the route table would send through "/" to the screen of
  // the session state, one redirect and one drawn frame at a time; going there at once, replacing
  // the history entry as those redirects do, makes the first render that screen.
  const landing = landingPath(window.location.pathname, sessionState(readSession()));
  if (landing !== window.location.pathname) window.history.replaceState(window.history.state, '', landing + window.location.search + window.location.hash);
  view.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

const root = document.getElementById('root');
if (root) void start(root);
