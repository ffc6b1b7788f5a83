// Replaces the whole interface when displaying a screen fails. It stays until the reload, and
// the reload lands on the same path so the route table decides afresh where the terminal goes.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Typography from '@mui/material/Typography';
import { sessionWritesSettled } from '../session/sessionStore';

const defaultMessage = 'The desktop app hit an unexpected error.';

function messageOf(failure: unknown): string {
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    const { message } = failure as { message: unknown };
    if (typeof message === 'string' && message !== '') return message;
  }
  return defaultMessage;
}

function reloadWindow(): void {
  // Whatever the session last stored reaches the host before the page goes away.
  void sessionWritesSettled().then(() => window.location.reload());
}

export function ErrorScreen({ failure, reload = reloadWindow }: { failure: unknown; reload?: () => void }) {
  return (
    <Box sx={{ minHeight: '100vh', display: 'flex', alignItems: 'center', justifyContent: 'center', p: 2 }}>
      <Card sx={{ width: '100%', maxWidth: 560, p: 3, borderRadius: 3 }}>
        <Typography variant="h5" component="h1" sx={{ mb: 2 }}>
          Something went wrong
        </Typography>
        <Alert severity="error" sx={{ mb: 3 }}>
          {messageOf(failure)}
        </Alert>
        <Button variant="contained" onClick={reload}>
          Reload app
        </Button>
      </Card>
    </Box>
  );
}

interface BoundaryProps {
  children: ReactNode;
  reload?: () => void;
}

export class ErrorScreenBoundary extends Component<BoundaryProps, { failed: boolean; failure: unknown }> {
  state = { failed: false, failure: null as unknown };

  static getDerivedStateFromError(failure: unknown) {
    return { failed: true, failure };
  }

  componentDidCatch(failure: unknown, info: ErrorInfo) {
    // Plain text beside the failure: the host forwards the developer log as text.
    console.error('Desktop app crashed:', failure, `at ${window.location.pathname}`, info.componentStack ?? '');
  }

  render() {
    if (this.state.failed) return <ErrorScreen failure={this.state.failure} reload={this.props.reload} />;
    return this.props.children;
  }
}
