import Typography from '@mui/material/Typography';

export function App() {
  return <Typography variant="h4">Tavorin</Typography>;
}
