// The bar across the top of the workspace page and the billing pages: who is signed in, the
// workspace, the sync status control, and the ways out (another store, sign-out).
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import LogoutIcon from '@mui/icons-material/Logout';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import StorefrontIcon from '@mui/icons-material/Storefront';
import { useNavigate } from 'react-router';
import { SyncStatusControl } from '../sync/SyncStatusControl';
import { mayLeaveBillOnScreen } from '../session/billOnScreen';
import { moduleInfo } from '../session/moduleCatalogue';
import { isOrganisationAdmin } from '../session/sessionRules';
import { clearSession, readSession } from '../session/sessionStore';
import type { TerminalServices } from '../session/terminalServices';
import { displayName, headerSubtitle, userInitials } from '../session/userDisplay';

export interface PageHeaderProps {
  title?: string;
  showSwitch?: boolean;
  onRefresh?: () => void | Promise<void>;
  isRefreshing?: boolean;
  services?: TerminalServices;
}

export function PageHeader({ title = 'Tavorin', showSwitch = true, onRefresh, isRefreshing, services }: PageHeaderProps) {
  const navigate = useNavigate();
  const session = readSession();
  const module = session.moduleCode ? moduleInfo(session.moduleCode) : null;
  const name = displayName(session.user);
  const switchStore = async () => {
    if (!(await mayLeaveBillOnScreen())) return;
    // The workspace stays until another is chosen: offline, "Continue" goes back to billing in it.
    navigate('/workspace');
  };
  const zReports = async () => {
    if (!(await mayLeaveBillOnScreen())) return;
    navigate('/z-reports');
  };
  const logout = async () => {
    if (!(await mayLeaveBillOnScreen())) return;
    clearSession();
    navigate('/login', { replace: true });
  };
  return (
    <Box
      component="header"
      sx={{
        display: 'flex', alignItems: 'center', gap: 2, bgcolor: '#f7f8fa', borderBottom: 1, borderColor: 'divider',
        minHeight: { xs: 60, md: 64 }, px: { xs: 2, md: 3 },
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, flex: 1, minWidth: 0 }}>
        <Box component="img" src="/favicon.png" alt="Tavorin"
          sx={{ width: 40, height: 40, borderRadius: '24px', boxShadow: '0 2px 8px rgba(15, 23, 42, 0.08)' }} />
        <Box sx={{ minWidth: 0 }}>
          <Typography component="h1" noWrap sx={{ fontWeight: 800, letterSpacing: '-0.02em', fontSize: { xs: '1rem', md: '1.08rem' } }}>
            {title}
          </Typography>
          <Typography noWrap variant="body2" color="text.secondary" data-testid="header-subtitle">
            {headerSubtitle(session)}
          </Typography>
        </Box>
      </Box>
      {module && (
        <Chip
          label={module.label}
          sx={{
            display: { xs: 'none', sm: 'inline-flex' }, height: 28, fontWeight: 700, color: module.colour,
            bgcolor: `${module.colour}12`, border: `1px solid ${module.colour}44`,
          }}
        />
      )}
      <SyncStatusControl tone="light" onRefresh={onRefresh} isRefreshing={isRefreshing} services={services} />
      {name && (
        <Tooltip title={name}>
          <Box sx={{
            display: { xs: 'none', md: 'flex' }, alignItems: 'center', gap: 1, border: 1, borderColor: 'divider',
            borderRadius: '24px', maxWidth: 180, py: 0.5, pl: 0.5, pr: 1.5,
          }}>
            <Avatar sx={{ width: 28, height: 28, bgcolor: 'primary.main', fontSize: '0.8rem', fontWeight: 800 }}>{userInitials(session.user)}</Avatar>
            <Typography noWrap variant="body2" sx={{ fontWeight: 600 }}>{name}</Typography>
          </Box>
        </Tooltip>
      )}
      {isOrganisationAdmin(session.role) && session.storeId && (
        <Tooltip title="Z reports">
          <IconButton aria-label="Z reports" onClick={() => void zReports()}>
            <ReceiptLongIcon />
          </IconButton>
        </Tooltip>
      )}
      {showSwitch && (
        <>
          <Button size="small" variant="outlined" startIcon={<StorefrontIcon />} onClick={() => void switchStore()}
            sx={{ display: { xs: 'none', lg: 'inline-flex' } }}>
            Switch store
          </Button>
          <Tooltip title="Switch store">
            <IconButton aria-label="Switch store" onClick={() => void switchStore()} sx={{ display: { xs: 'inline-flex', lg: 'none' } }}>
              <StorefrontIcon />
            </IconButton>
          </Tooltip>
        </>
      )}
      <Tooltip title="Logout">
        <IconButton aria-label="Logout" onClick={() => void logout()} sx={{ '&:hover': { color: 'error.main', bgcolor: 'rgba(239, 68, 68, 0.08)' } }}>
          <LogoutIcon />
        </IconButton>
      </Tooltip>
    </Box>
  );
}
