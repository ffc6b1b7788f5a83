// The route table. Guards and the "/" redirect read the session every time they are displayed,
// so a sign-in, workspace choice or sign-out a moment ago decides the next navigation.
import type { ReactNode } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { hasWorkspace, isSignedIn, readSession, sessionState } from '../session/sessionStore';
import { SignInPage } from '../session/SignInPage';
import { WorkspacePage } from '../session/WorkspacePage';
import { PageFrame } from './PageFrame';
import { startPathFor } from './startPath';

function SignedInGuard({ children }: { children: ReactNode }) {
  return isSignedIn() ? children : <Navigate to="/login" replace />;
}

function WorkspaceGuard({ children }: { children: ReactNode }) {
  return hasWorkspace() ? children : <Navigate to="/workspace" replace />;
}

function StartRedirect() {
  return <Navigate to={startPathFor(sessionState(readSession()))} replace />;
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/login" element={<SignInPage />} />
      <Route
        path="/workspace"
        element={
          <SignedInGuard>
            <WorkspacePage />
          </SignedInGuard>
        }
      />
      <Route
        path="/billing"
        element={
          <SignedInGuard>
            <WorkspaceGuard>
              <PageFrame />
            </WorkspaceGuard>
          </SignedInGuard>
        }
      />
      <Route path="/" element={<StartRedirect />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
