import { BrowserRouter } from 'react-router';
import { AppRoutes } from './AppRoutes';
import { AppTheme } from '../theme/AppTheme';
import { CredentialNotice } from './CredentialNotice';
import { ErrorScreenBoundary } from './ErrorScreen';
import { RootContainer } from './RootContainer';

export function App({ reload }: { reload?: () => void }) {
  return (
    <AppTheme>
      <BrowserRouter>
        <ErrorScreenBoundary reload={reload}>
          <RootContainer>
            <AppRoutes />
            <CredentialNotice />
          </RootContainer>
        </ErrorScreenBoundary>
      </BrowserRouter>
    </AppTheme>
  );
}
