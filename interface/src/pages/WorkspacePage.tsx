// Route "/workspace": the cashier ties the terminal to one store and module, and the offline
// cache of that workspace is downloaded before billing starts.
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import LinearProgress from '@mui/material/LinearProgress';
import Stack from '@mui/material/Stack';
import Typography from '@mui/material/Typography';
import { useState } from 'react';
import { moduleInfo } from '../session/moduleCatalogue';
import { PageLayout } from './PageLayout';
import type { TerminalServices } from '../session/terminalServices';
import { useWorkspacePage, type StoreRecord, type WorkspaceChoice } from './useWorkspacePage';

const cardShape = { borderRadius: '36px', border: 1, borderColor: 'divider' } as const;

function Logo() {
  return (
    <Box component="img" src="/favicon.png" alt=""
      sx={{ width: 56, height: 56, mx: 'auto', mb: 1.5, display: 'block', borderRadius: '24px', boxShadow: '0 4px 12px rgba(15,23,42,0.08)' }} />
  );
}

interface ModuleButtonProps {
  code: string;
  disabled: boolean;
  onChoose: () => void;
  /** Offline only: whether this terminal holds the module's catalogue. */
  downloaded?: boolean;
}

function ModuleButton({ code, disabled, onChoose, downloaded }: ModuleButtonProps) {
  const { label, colour } = moduleInfo(code);
  const button = (
    <Button
      variant="outlined"
      disabled={disabled}
      onClick={onChoose}
      sx={{
        minWidth: 120, fontWeight: 700, color: colour, borderColor: colour, bgcolor: `${colour}10`,
        '&:hover': { borderColor: colour, bgcolor: `${colour}18` },
      }}
    >
      {label}
    </Button>
  );
  if (downloaded === undefined) return button;
  return (
    <Stack sx={{ alignItems: 'center', gap: 0.5 }}>
      {button}
      <Typography variant="caption" color={downloaded ? 'success.main' : 'text.secondary'}>
        {downloaded ? 'Downloaded' : 'Not downloaded'}
      </Typography>
    </Stack>
  );
}

interface StoreCardProps {
  store: StoreRecord;
  busy: boolean;
  onChoose: (choice: WorkspaceChoice) => void;
  downloaded?: (storeId: string, moduleCode: string) => boolean;
}

function StoreCard({ store, busy, onChoose, downloaded }: StoreCardProps) {
  const modules = store.unlockedModules ?? [];
  return (
    <Card elevation={0} sx={{ ...cardShape, p: 3, bgcolor: 'background.paper', boxShadow: '0 4px 20px rgba(15, 23, 42, 0.05)' }}>
      <Logo />
      <Typography variant="h6" component="h2" sx={{ fontWeight: 800 }}>{store.name}</Typography>
      <Typography variant="body2" color="text.secondary" sx={{ mb: 2.5 }}>Choose billing module for this terminal</Typography>
      {modules.length > 0 ? (
        <Stack direction="row" sx={{ gap: 1, flexWrap: 'wrap', justifyContent: 'center' }}>
          {modules.map((code) => (
            <ModuleButton key={code} code={code} disabled={busy} onChoose={() => onChoose({ store, moduleCode: code })}
              downloaded={downloaded?.(String(store.id), code)} />
          ))}
        </Stack>
      ) : (
        <Chip size="small" variant="outlined" color="warning" label="This store has no billing modules yet." />
      )}
    </Card>
  );
}

function NoStoreCard() {
  return (
    <Card elevation={1} sx={{ ...cardShape, p: 4 }}>
      <Logo />
      <Typography variant="h6" component="h2" sx={{ fontWeight: 800 }}>No active store found</Typography>
      <Typography variant="body2" color="text.secondary">
        Finish setting up your organisation, its stores and their billing modules on the billing web application first.
      </Typography>
    </Card>
  );
}

/** After the only workspace's download failed: bill online, or pick the workspace again. */
function AfterFailedDownload({ onContinue, onSwitch }: { onContinue: () => void; onSwitch: () => void }) {
  return (
    <Stack sx={{ flexDirection: 'row', gap: 1, justifyContent: 'center' }}>
      <Button variant="contained" onClick={onContinue}>Continue online</Button>
      <Button variant="outlined" onClick={onSwitch}>Switch store</Button>
    </Stack>
  );
}

export function WorkspacePage({ services }: { services?: TerminalServices }) {
  const page = useWorkspacePage(services);
  const [choosingAgain, setChoosingAgain] = useState(false);
  const storeList = (
    <Stack sx={{ gap: 2 }}>
      {page.stores.map((store) => (
        <StoreCard key={String(store.id)} store={store} busy={page.busy} onChoose={page.choose}
          downloaded={page.offline ? page.isDownloaded : undefined} />
      ))}
    </Stack>
  );
  let content = null;
  // While the catalogue downloads, a bar that moves once per saved page stands in for the
  // spinner: a continuous animation costs a core of software rendering on a counter PC. The bar
  // jumps instead of gliding: a glide of every page redraws the window for frames on end.
  if (page.busy) {
    content = null;
  } else if (page.loading || page.preparingSingle) {
    content = <Box sx={{ py: 6, display: 'flex', justifyContent: 'center' }}><CircularProgress /></Box>;
  } else if (page.stores.length === 0 || page.choices.length === 0) {
    content = <NoStoreCard />;
  } else if (page.choices.length >= 2 || choosingAgain || page.offline) {
    content = storeList;
  } else if (page.downloadFailed) {
    content = <AfterFailedDownload onContinue={page.continueOnline} onSwitch={() => setChoosingAgain(true)} />;
  }
  return (
    <PageLayout showSwitch={false} onRefresh={page.loadStores} isRefreshing={page.loading} services={services} centred>
      <Box sx={{ width: '100%', maxWidth: 520, textAlign: 'center' }}>
        <Typography color="text.secondary" sx={{ lineHeight: 1.6, mb: 3 }}>
          Pick the store and billing module for this terminal. Offline cache downloads automatically when you're online.
        </Typography>
        {page.error && (
          <Alert severity="error" sx={{ mb: 2, textAlign: 'left' }}
            action={<Button size="small" color="inherit" onClick={page.continueOnline}>Continue online</Button>}>
            {page.error}
          </Alert>
        )}
        {page.progress && <Alert severity="info" sx={{ mb: 2, textAlign: 'left' }}>{page.progress}</Alert>}
        {page.offline && !page.busy && (
          <Alert severity="warning" sx={{ mb: 2, textAlign: 'left' }}>
            Offline: these are the stores this terminal knows. A module not downloaded bills with an empty catalogue until it syncs.
          </Alert>
        )}
        {page.inUse && !page.busy && (
          <Button variant="contained" sx={{ mb: 2 }} onClick={page.continueOnline}>
            Continue
          </Button>
        )}
        {page.busy && (
          <LinearProgress variant="determinate" value={page.downloaded ?? 0} aria-label="Download progress" sx={{ mb: 2, height: 6, borderRadius: 3, '& .MuiLinearProgress-bar': { transition: 'none' } }} />
        )}
        {content}
      </Box>
    </PageLayout>
  );
}
