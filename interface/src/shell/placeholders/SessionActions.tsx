import Button from '@mui/material/Button';
import Stack from '@mui/material/Stack';
import { useNavigate } from 'react-router';
import { clearSession, clearWorkspace } from '../../session/sessionStore';

export function SessionActions({ switchStore = false }: { switchStore?: boolean }) {
  const navigate = useNavigate();
  return (
    <Stack direction="row" sx={{ gap: 1 }}>
      {switchStore && (
        <Button
          variant="outlined"
          onClick={() => {
            clearWorkspace();
            navigate('/workspace');
          }}
        >
          Switch store
        </Button>
      )}
      <Button
        variant="outlined"
        color="error"
        onClick={() => {
          clearSession();
          navigate('/login', { replace: true });
        }}
      >
        Logout
      </Button>
    </Stack>
  );
}
