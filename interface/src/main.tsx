import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { restoreSession } from './session/sessionStore';
import { App } from './shell/App';

// The first route decision reads the session, so the tokens and the durable copy of the
// settings are restored before anything renders.
async function start(root: HTMLElement): Promise<void> {
  await restoreSession();
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

const root = document.getElementById('root');
if (root) void start(root);
