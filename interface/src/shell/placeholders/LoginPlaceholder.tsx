import { useState } from 'react';
import Typography from '@mui/material/Typography';
import { useNavigate } from 'react-router';
import { getOrCreateDeviceId, storeSignIn } from '../../session/sessionStore';
import { PlaceholderForm } from './PlaceholderForm';
import { PlaceholderPage } from './PlaceholderPage';

export function LoginPlaceholder() {
  const navigate = useNavigate();
  const [deviceId] = useState(getOrCreateDeviceId);
  return (
    <PlaceholderPage title="Sign in">
      <Typography color="text.secondary" sx={{ mb: 2 }}>
        Device id: <span data-testid="device-id">{deviceId}</span>
      </Typography>
      <PlaceholderForm
        fields={[
          ['accessToken', 'Access token'],
          ['refreshToken', 'Refresh token'],
          ['role', 'Role'],
          ['name', 'User name'],
        ]}
        initial={{ accessToken: '', refreshToken: '', role: 'org_admin', name: '' }}
        submitLabel="Store sign-in"
        onSubmit={({ accessToken, refreshToken, role, name }) => {
          storeSignIn(accessToken, refreshToken, role, name ? { name } : null);
          navigate('/workspace', { replace: true });
        }}
      />
    </PlaceholderPage>
  );
}
