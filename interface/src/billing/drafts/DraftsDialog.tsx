// The "Drafts" button of the billing screens and its drop-down of saved drafts: choosing one
// hands it to the billing controller, the bin deletes it on the service or locally.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import Badge from '@mui/material/Badge';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import Typography from '@mui/material/Typography';
import AssignmentOutlined from '@mui/icons-material/AssignmentOutlined';
import DeleteOutlined from '@mui/icons-material/DeleteOutlined';
import KeyboardArrowDown from '@mui/icons-material/KeyboardArrowDown';
import { platform } from '../../platform';
import { sessionDrafts, type ResolvedDraft } from '../../cache/localDrafts';
import { failureMessage } from '../../session/failureMessage';
import { apiClient } from '../../session/serviceClient';
import { withKeyHint } from '../../keys/keyMap';
import { keyTarget } from '../keys/keyTargets';
import type { TerminalServices } from '../../session/terminalServices';
import {
  DEFAULT_SALES_BASE, deleteDraftEntry, draftDetails, draftTitle, draftToLoad, loadDraftEntries, uploadedCopyOf, withoutDraft,
  type DraftEntry, type LocalDraftAccess,
} from './draftList';

export interface DraftsDialogProps extends Partial<LocalDraftAccess> {
  onSelectDraft: (draft: DraftEntry | ResolvedDraft) => void;
  /** Changes after every save and every completed background sync. */
  refreshTrigger?: unknown;
  /** "/sales" for the garment screen, "/universal/sales" for the universal one. */
  apiBasePath?: string;
  onDraftDeleted?: (entry: DraftEntry) => void;
  services?: TerminalServices;
  confirm?: (question: string) => boolean;
  alert?: (message: string) => void;
}

const defaultServices = (): TerminalServices => ({ platform: platform(), client: apiClient });

export function DraftsDialog(props: DraftsDialogProps) {
  const { refreshTrigger, apiBasePath = DEFAULT_SALES_BASE } = props;
  // The callbacks may be new on every render of the screen; only the triggers reload the list.
  const latest = useRef(props);
  latest.current = props;
  const [services] = useState(() => props.services ?? defaultServices());
  const [localDrafts] = useState(() => sessionDrafts(services.platform));
  const access = useCallback((): LocalDraftAccess => ({
    fetchLocalDrafts: latest.current.fetchLocalDrafts ?? localDrafts.fetchLocalDrafts,
    resolveLocalDraft: latest.current.resolveLocalDraft ?? localDrafts.resolveLocalDraft,
    deleteLocalDraft: latest.current.deleteLocalDraft ?? localDrafts.deleteLocalDraft,
  }), [localDrafts]);

  const [entries, setEntries] = useState<DraftEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);

  const reload = useCallback(async (): Promise<DraftEntry[]> => {
    setLoading(true);
    try {
      const loaded = await loadDraftEntries(services.client(), apiBasePath, access().fetchLocalDrafts);
      setEntries(loaded);
      return loaded;
    } catch (failure) {
      console.warn('Failed to load drafts', failureMessage(failure));
      return [];
    } finally {
      setLoading(false);
    }
  }, [services, apiBasePath, access]);

  useEffect(() => {
    void reload();
  }, [reload, refreshTrigger]);

  const open = async (entry: DraftEntry) => {
    let draft = await draftToLoad(entry, access().resolveLocalDraft);
    if (!draft) {
      // Gone from this terminal since the list was loaded. Uploaded meanwhile (the queue drains
      // by itself), it is the service's draft under the same number, and that one opens; deleted,
      // the list shows it gone.
      draft = uploadedCopyOf(entry, await reload());
      if (!draft) return;
    }
    latest.current.onSelectDraft(draft);
    setAnchor(null);
  };

  const remove = async (event: MouseEvent, entry: DraftEntry) => {
    event.stopPropagation();
    const deleted = await deleteDraftEntry(entry, {
      client: services.client(),
      basePath: apiBasePath,
      deleteLocalDraft: access().deleteLocalDraft,
      confirm: latest.current.confirm ?? ((question) => window.confirm(question)),
      alert: latest.current.alert ?? ((message) => window.alert(message)),
    });
    if (!deleted) return;
    setEntries((current) => withoutDraft(current, entry.id));
    latest.current.onDraftDeleted?.(entry);
  };

  return (
    <>
      <Badge badgeContent={entries.length} color="error" invisible={entries.length === 0} anchorOrigin={{ vertical: 'top', horizontal: 'left' }}>
        <Button
          variant="outlined"
          color="secondary"
          sx={{ bgcolor: 'common.white' }}
          startIcon={<AssignmentOutlined />}
          endIcon={<KeyboardArrowDown />}
          onClick={(event) => setAnchor(event.currentTarget)}
          aria-label="Drafts"
          {...keyTarget('drafts')}
        >
          {withKeyHint('Drafts', 'draftsList')}
        </Button>
      </Badge>
      <Menu
        anchorEl={anchor}
        open={anchor !== null}
        onClose={() => setAnchor(null)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
        transformOrigin={{ vertical: 'top', horizontal: 'right' }}
        slotProps={{ paper: { sx: { minWidth: 280, maxHeight: 400 } } }}
      >
        {loading ? (
          <MenuItem disabled>
            <CircularProgress size={16} sx={{ mr: 1 }} />
            Loading...
          </MenuItem>
        ) : entries.length === 0 ? (
          <MenuItem disabled>No saved drafts</MenuItem>
        ) : (
          entries.map((entry) => (
            <MenuItem
              key={`${entry.isLocalDraft ? 'local' : 'service'}-${entry.id}`}
              onClick={() => void open(entry)}
              sx={{ py: 1.5, borderBottom: '1px solid #f1f5f9', justifyContent: 'space-between', gap: 1 }}
            >
              <Box>
                <Typography sx={{ fontWeight: 'bold' }}>{draftTitle(entry)}</Typography>
                <Typography variant="caption" sx={{ color: 'text.secondary' }}>{draftDetails(entry)}</Typography>
              </Box>
              <IconButton size="small" color="error" aria-label="Delete draft" onClick={(event) => void remove(event, entry)}>
                <DeleteOutlined fontSize="small" />
              </IconButton>
            </MenuItem>
          ))
        )}
      </Menu>
    </>
  );
}
