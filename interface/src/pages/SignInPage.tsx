// The first screen whenever no access token is stored.
import { useEffect, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import { useNavigate } from 'react-router';
import { OutlinedField } from './OutlinedField';
import { apiClient } from '../session/serviceClient';
import { getDeviceType, getOrCreateDeviceId, isAllowedRole, storeSignIn } from '../session/sessionStore';
import { looksLikeEmail, signIn } from '../session/signIn';

export function SignInPage() {
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const [tried, setTried] = useState(false);

  // The page takes input from here on: the cold-start benchmark reads this mark, and the one of
  // the frame that first draws a character in the Email field.
  useEffect(() => {
    performance.mark('tavorin:sign-in');
  }, []);
  const typed = email !== '';
  useEffect(() => {
    if (typed && performance.getEntriesByName('tavorin:first-character', 'mark').length === 0) {
      requestAnimationFrame(() => performance.mark('tavorin:first-character'));
    }
  }, [typed]);
  const emailInvalid = tried && (email.trim() === '' || !looksLikeEmail(email));
  const passwordInvalid = tried && password === '';

  async function submit(event: FormEvent) {
    event.preventDefault();
    setTried(true);
    if (busy || email.trim() === '' || password === '' || !looksLikeEmail(email)) return;
    setMessage('');
    setBusy(true);
    try {
      await signIn(
        {
          client: apiClient(),
          deviceId: getOrCreateDeviceId,
          deviceType: getDeviceType,
          isAllowedRole,
          storeSignIn,
          confirm: (question) => window.confirm(question),
        },
        email,
        password,
      );
      navigate('/workspace', { replace: true });
    } catch (failure) {
      setMessage(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Box sx={{ minHeight: '100vh', display: 'flex', alignItems: 'center', justifyContent: 'center', m: 0, p: 2 }}>
      <Box
        sx={{
          width: '100%',
          maxWidth: 420,
          p: 4,
          border: 1,
          borderColor: 'divider',
          borderRadius: '36px',
          boxShadow: 'none',
          bgcolor: 'background.paper',
        }}
      >
        <Box
          component="img"
          src="/favicon.png"
          alt="Tavorin"
          sx={{ width: 64, height: 64, objectFit: 'contain', borderRadius: '24px', boxShadow: '0 4px 12px rgba(15,23,42,0.08)', mb: 1.5, display: 'block' }}
        />
        <Typography variant="h4" component="h1" sx={{ fontWeight: 800, lineHeight: 1.2 }}>
          Tavorin
        </Typography>
        <Typography variant="body2" color="text.secondary" sx={{ mb: 3.5 }}>
          Desktop Application
        </Typography>
        {message && (
          <Alert severity="error" sx={{ mb: 2 }}>
            {message}
          </Alert>
        )}
        <Box component="form" noValidate onSubmit={submit} sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          <OutlinedField label="Email" type="email" required autoFocus value={email} error={emailInvalid} onChange={setEmail} />
          <OutlinedField label="Password" type="password" required value={password} error={passwordInvalid} onChange={setPassword} />
          <Button type="submit" variant="contained" size="large" fullWidth disabled={busy}>
            {busy ? <CircularProgress size={22} color="inherit" /> : 'Sign in'}
          </Button>
        </Box>
      </Box>
    </Box>
  );
}
