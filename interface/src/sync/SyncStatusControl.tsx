// The sync row of the top bar: whether the billing service answers, what the offline cache
// holds, and the Upload and Download buttons.
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import Tooltip from '@mui/material/Tooltip';
import { alpha, useTheme } from '@mui/material/styles';
import CloudDoneIcon from '@mui/icons-material/CloudDone';
import CloudDownloadIcon from '@mui/icons-material/CloudDownload';
import CloudOffIcon from '@mui/icons-material/CloudOff';
import CloudUploadIcon from '@mui/icons-material/CloudUpload';
import { useState } from 'react';
import { CompactActionButton } from './CompactActionButton';
import { QueueAttentionDialog } from './QueueAttentionDialog';
import {
  cacheHoverText, cachePillLabel, connectionHoverText, downloadHoverText, queueNoticeLabel, uploadHoverText,
} from './uploadMessage';
import { useSyncStatusControl, type SyncControlServices } from './useSyncStatusControl';

export interface SyncStatusControlProps {
  onRefresh?: () => void | Promise<void>;
  isRefreshing?: boolean;
  tone?: 'light' | 'dark';
  /** Tests point the control at their own platform and service. */
  services?: SyncControlServices;
}

const translucentWhite = 'rgba(255,255,255,0.12)';

export function SyncStatusControl({ onRefresh, isRefreshing = false, tone = 'light', services }: SyncStatusControlProps) {
  const theme = useTheme();
  const control = useSyncStatusControl({ onRefresh, isRefreshing, services });
  const dark = tone === 'dark';
  const { palette } = theme;
  const connection = control.online ? palette.success : palette.warning;
  const [attentionOpen, setAttentionOpen] = useState(false);
  const noticeLabel = queueNoticeLabel(control.stats.attention, control.renumbered.length);

  return (
    <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'flex-end', gap: 1, minWidth: 0 }}>
      <Tooltip title={connectionHoverText(control.online)} describeChild>
        <Chip
          size="small"
          icon={control.online ? <CloudDoneIcon /> : <CloudOffIcon />}
          label={control.online ? 'Online' : 'Offline'}
          onClick={control.recheck}
          sx={{
            maxWidth: { xs: 110, sm: 'none' },
            bgcolor: alpha(connection.main, dark ? 0.24 : 0.12),
            color: dark ? '#fff' : connection.dark,
            border: `1px solid ${alpha(connection.main, 0.35)}`,
            '& .MuiChip-icon': { color: dark ? connection.light : connection.main },
            '&:hover': { bgcolor: alpha(connection.main, dark ? 0.32 : 0.2) },
          }}
        />
      </Tooltip>
      <Tooltip title={cacheHoverText(control.message, control.hasWorkspace, control.stats)} describeChild>
        <Chip
          data-testid="cache-pill"
          size="small"
          label={cachePillLabel(control)}
          sx={{
            display: { xs: 'none', sm: 'inline-flex' },
            maxWidth: 320,
            bgcolor: dark ? translucentWhite : alpha(palette.text.primary, 0.05),
            color: dark ? '#fff' : palette.text.secondary,
          }}
        />
      </Tooltip>
      {noticeLabel && (
        <Chip
          data-testid="attention-pill"
          size="small"
          color={control.stats.attention > 0 ? 'error' : 'default'}
          label={noticeLabel}
          onClick={() => setAttentionOpen(true)}
        />
      )}
      <QueueAttentionDialog
        open={attentionOpen}
        entries={control.attention}
        renumbered={control.renumbered}
        busy={control.busy || !control.online}
        onClose={() => setAttentionOpen(false)}
        onRetry={control.retry}
        onResave={control.resave}
        onDiscard={control.discard}
      />
      <Box
        sx={{
          display: 'flex',
          alignItems: 'center',
          gap: 0.5,
          p: 0.5,
          borderRadius: '12px',
          border: `1px solid ${dark ? 'rgba(255,255,255,0.2)' : palette.divider}`,
          bgcolor: dark ? 'rgba(255,255,255,0.06)' : palette.background.paper,
          boxShadow: dark ? 'none' : theme.shadows[1],
        }}
      >
        <CompactActionButton
          label="Upload"
          icon={<CloudUploadIcon fontSize="small" />}
          accent={palette.success.main}
          hoverText={uploadHoverText(control.uploading, control.hasWorkspace, control.stats.pending)}
          running={control.uploading}
          disabled={!control.canAct}
          onClick={control.upload}
          count={control.stats.pending}
          tone={tone}
        />
        <Divider orientation="vertical" flexItem sx={{ borderColor: dark ? 'rgba(255,255,255,0.2)' : palette.divider }} />
        <CompactActionButton
          label="Download"
          icon={<CloudDownloadIcon fontSize="small" />}
          accent={palette.primary.main}
          hoverText={downloadHoverText(control.downloading, control.hasWorkspace)}
          running={control.downloading}
          disabled={!control.canAct}
          onClick={control.download}
          tone={tone}
        />
      </Box>
    </Box>
  );
}
