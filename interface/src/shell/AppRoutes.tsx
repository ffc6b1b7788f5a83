// The route table. Guards and the "/" redirect read the session every time they are displayed,
// so a sign-in, workspace choice or sign-out a moment ago decides the next navigation.
// The sign-in page is part of the first script; the workspace page and the billing frame load
// their own scripts when first shown, so a start on the sign-in page compiles only what it shows.
import { lazy, Suspense, type ReactNode } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { isOrganisationAdmin } from '../session/sessionRules';
import { hasWorkspace, isSignedIn, readSession, sessionState } from '../session/sessionStore';
import { SignInPage } from '../pages/SignInPage';
import { startPathFor } from './startPath';

const WorkspacePage = lazy(() => import('../pages/WorkspacePage').then(({ WorkspacePage }) => ({ default: WorkspacePage })));
const ZReportsPage = lazy(() => import('../pages/ZReportsPage').then(({ ZReportsPage }) => ({ default: ZReportsPage })));
const PageFrame = lazy(() => import('./PageFrame').then(({ PageFrame }) => ({ default: PageFrame })));

function SignedInGuard({ children }: { children: ReactNode }) {
  return isSignedIn() ? children : <Navigate to="/login" replace />;
}

function WorkspaceGuard({ children }: { children: ReactNode }) {
  return hasWorkspace() ? children : <Navigate to="/workspace" replace />;
}

/** The Z reports of the organisation's terminals are for its admin. */
function OwnerGuard({ children }: { children: ReactNode }) {
  return isOrganisationAdmin(readSession().role) ? children : <Navigate to="/" replace />;
}

function StartRedirect() {
  return <Navigate to={startPathFor(sessionState(readSession()))} replace />;
}

export function AppRoutes() {
  return (
    // Nothing shows while a screen's script loads: it is stored in the program and takes a moment.
    <Suspense fallback={null}>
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
        <Route
          path="/z-reports"
          element={
            <SignedInGuard>
              <WorkspaceGuard>
                <OwnerGuard>
                  <ZReportsPage />
                </OwnerGuard>
              </WorkspaceGuard>
            </SignedInGuard>
          }
        />
        <Route path="/" element={<StartRedirect />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    </Suspense>
  );
}
