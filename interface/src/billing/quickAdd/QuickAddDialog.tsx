// "Instant Add Items to Stock": new products typed in as rows of a grid, created on saving
// (on the service, or offline in the cache and the sync queue) and each put on the bill.
import { useEffect, useMemo, useRef, useState } from 'react';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogTitle from '@mui/material/DialogTitle';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import LinearProgress from '@mui/material/LinearProgress';
import Menu from '@mui/material/Menu';
import MenuItem from '@mui/material/MenuItem';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import MoreVert from '@mui/icons-material/MoreVert';
import { emptySuggestions, type AttributeSuggestions } from '../../cache/attributeScan';
import { platform } from '../../platform';
import { apiClient } from '../../session/serviceClient';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { loadAttributeSuggestionsCache, saveAttributeSuggestionsCache } from '../../sync/referenceCaches';
import { uniqueList } from '../../sync/uniqueList';
import { QuickAddCell } from './QuickAddCell';
import { gridWidth, quickAddContext, ROW_NUMBER_WIDTH, suggestionKeysOf, visibleColumns, type ColumnDefinition, type QuickAddContext } from './quickAddColumns';
import {
  colorEntry, duplicateRow, newQuickAddRow, QUICK_ADD_NETWORK_ERROR, quickAddRequest, ROWS_INCOMPLETE, rowsAreComplete, sizeEntry,
  SOME_ROWS_FAILED, STANDARD_COLORS, STANDARD_SIZES, withoutRow, type QuickAddRow,
} from './quickAddRows';
import { loadQuickAddSuggestions, applySuggestionRecord, type SuggestionRecord } from './quickAddSuggestions';
import { QUICK_ADD_FAILED, submitQuickAdd, type QuickAddProduct, type SubmitQuickAdd } from './quickAddSubmit';

export interface QuickAddDialogProps {
  open: boolean;
  onClose: () => void;
  /** Called with each created product, in row order; the billing screen puts it on the bill. */
  onSuccess: (product: QuickAddProduct) => void;
  /** The barcode that was not found, or the barcode field's text at "Add New". */
  initialBarcode?: string;
  /** The universal screen's quick-add columns. */
  columnConfig?: ColumnDefinition[] | null;
  submitQuickAdd?: SubmitQuickAdd;
  loadAttributeSuggestionsCache?: () => Promise<SuggestionRecord | null | undefined>;
  saveAttributeSuggestionsCache?: (record: AttributeSuggestions) => Promise<void> | void;
  /** Decided from the route and the session's module when not given. */
  context?: QuickAddContext;
  services?: TerminalServices;
  alert?: (message: string) => void;
}

const SLATE = '#1e293b';
const nextRowId = () => Date.now() + Math.random();

function optionsFor(field: string, lists: AttributeSuggestions, rows: QuickAddRow[]): string[] {
  const custom = lists.customFieldSuggestions[field] ?? [];
  switch (field) {
    case 'name': return lists.nameOptions;
    case 'hsn': return uniqueList(lists.hsnOptions, custom);
    case 'designNo': return uniqueList(lists.designOptions, custom);
    case 'brand': return lists.brands;
    case 'category': return lists.categories;
    case 'unit': return lists.units;
    case 'size': return uniqueList(STANDARD_SIZES, lists.sizeMasterOptions, rows.map((row) => row.size));
    case 'color': return uniqueList(STANDARD_COLORS, lists.colorMasterOptions, rows.map((row) => row.color));
    default: return custom;
  }
}

export function QuickAddDialog(props: QuickAddDialogProps) {
  const { open, onClose, initialBarcode = '', columnConfig } = props;
  const latest = useRef(props);
  latest.current = props;
  const [services] = useState(() => props.services ?? { platform: platform(), client: apiClient });
  const context = props.context ?? quickAddContext(window.location.pathname, readSession().moduleCode);
  const columns = useMemo(() => visibleColumns(columnConfig, context), [columnConfig, context]);
  const keys = suggestionKeysOf(columnConfig, context).join(',');

  const [rows, setRows] = useState<QuickAddRow[]>(() => [newQuickAddRow(nextRowId(), initialBarcode)]);
  const [lists, setLists] = useState<AttributeSuggestions>(() => ({ ...emptySuggestions() }));
  const [loadingLists, setLoadingLists] = useState(false);
  const [saving, setSaving] = useState(false);
  const [menu, setMenu] = useState<{ anchor: HTMLElement; rowId: number } | null>(null);

  useEffect(() => {
    if (open) setRows([newQuickAddRow(nextRowId(), initialBarcode)]);
  }, [open, initialBarcode]);

  // Each opening is a dialog of its own: a save that outlives the dialog it started in hands
  // over the products it created, but never fills, closes or disables a later one.
  const opening = useRef(0);
  useEffect(() => {
    opening.current += 1;
    setSaving(false);
  }, [open]);

  const configuredCount = columnConfig?.length ?? 0;
  useEffect(() => {
    if (!open && context !== 'garment' && !columnConfig) return;
    const { platform: p } = services;
    const config = latest.current.columnConfig;
    setLoadingLists(true);
    void loadQuickAddSuggestions({
      client: services.client(),
      context,
      columnConfig: config,
      now: p.now(),
      loadAttributeSuggestionsCache: latest.current.loadAttributeSuggestionsCache
        ?? (() => loadAttributeSuggestionsCache(undefined, undefined, { platform: p })),
      saveAttributeSuggestionsCache: latest.current.saveAttributeSuggestionsCache
        ?? ((record) => saveAttributeSuggestionsCache(record, undefined, undefined, { platform: p })),
    }).then((record) => setLists((current) => applySuggestionRecord(current, record, config)))
      .finally(() => setLoadingLists(false));
    // The lists depend on the configured keys and columns, not on the identity of the configuration.
  }, [open, keys, configuredCount, context, services]);

  const change = (rowId: number, field: string, update: Partial<QuickAddRow>) => {
    const normal = { ...update };
    if (field === 'size' && normal.size !== undefined) normal.size = sizeEntry(normal.size);
    if (field === 'color' && normal.color !== undefined) normal.color = colorEntry(normal.color);
    setRows((current) => current.map((row) => (row.rowId === rowId ? { ...row, ...normal } : row)));
  };

  const fromMenu = (step: (rows: QuickAddRow[], rowId: number) => QuickAddRow[]) => {
    if (!menu) return;
    const { rowId } = menu;
    setRows((current) => step(current, rowId));
    setMenu(null);
  };

  const say = (message: string) => (latest.current.alert ?? ((text: string) => window.alert(text)))(message);

  const save = async () => {
    if (!rowsAreComplete(rows)) {
      say(ROWS_INCOMPLETE);
      return;
    }
    const started = opening.current;
    const stillOpen = () => started === opening.current;
    setSaving(true);
    try {
      const submit = latest.current.submitQuickAdd ?? ((request) => submitQuickAdd(request, services));
      const results = await Promise.all(rows.map((row) => submit(quickAddRequest(row)).catch((failure: unknown) => ({
        success: false as const, message: failure instanceof Error && failure.message ? failure.message : QUICK_ADD_FAILED,
      }))));
      for (const result of results) {
        if (result.success) latest.current.onSuccess(result.data);
      }
      // Created rows leave the dialog (their products are on the bill): a retry sends only the failed ones.
      const failed = rows.filter((_row, at) => !results[at].success);
      if (!stillOpen()) return;
      if (failed.length > 0) {
        setRows(failed);
        say(SOME_ROWS_FAILED);
      } else {
        latest.current.onClose();
      }
    } catch (failure) {
      console.error('Quick add failed', failure instanceof Error ? failure.message : String(failure));
      if (stillOpen()) say(QUICK_ADD_NETWORK_ERROR);
    } finally {
      if (stillOpen()) setSaving(false);
    }
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="xl" fullWidth>
      <DialogTitle sx={{ bgcolor: SLATE, color: 'common.white', fontWeight: 'bold', fontSize: '1.25rem' }}>Instant Add Items to Stock</DialogTitle>
      {loadingLists && <LinearProgress sx={{ height: 2 }} />}
      <TableContainer sx={{ minHeight: 250, maxHeight: '60vh', overflow: 'auto' }}>
        <Table stickyHeader size="small" sx={{ minWidth: gridWidth(columns) }}>
          <TableHead>
            <TableRow>
              {[{ id: '#', label: '#', width: ROW_NUMBER_WIDTH }, ...columns].map((column) => (
                <TableCell key={column.id} sx={{ width: column.width, minWidth: column.width, bgcolor: SLATE, color: 'common.white',
                  fontWeight: 600, fontSize: '0.75rem', whiteSpace: 'nowrap' }}>
                  {column.label}
                </TableCell>
              ))}
            </TableRow>
          </TableHead>
          <TableBody>
            {rows.map((row, index) => (
              <TableRow key={row.rowId} hover>
                <TableCell sx={{ py: 0.5, px: 1, borderRight: '1px solid #f0f0f0' }}>
                  <IconButton size="small" aria-label={`Row ${index + 1} menu`} onClick={(event) => setMenu({ anchor: event.currentTarget, rowId: row.rowId })}>
                    <MoreVert fontSize="small" />
                  </IconButton>
                </TableCell>
                {columns.map((column) => (
                  <TableCell key={column.id} sx={{ py: 0.5, px: 1, borderRight: '1px solid #f0f0f0' }}>
                    <QuickAddCell column={column} row={row} rowNumber={index + 1} options={optionsFor(column.id, lists, rows)}
                      onChange={(update) => change(row.rowId, column.id, update)} />
                  </TableCell>
                ))}
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </TableContainer>
      <Menu anchorEl={menu?.anchor} open={menu !== null} onClose={() => setMenu(null)}>
        <MenuItem onClick={() => fromMenu((current) => [...current, newQuickAddRow(nextRowId())])}>Add New Row</MenuItem>
        <MenuItem onClick={() => fromMenu((current, rowId) => {
          const source = current.find((row) => row.rowId === rowId);
          return source ? [...current, duplicateRow(source, nextRowId())] : current;
        })}>Duplicate Row</MenuItem>
        <Divider />
        <MenuItem sx={{ color: 'error.main' }} onClick={() => fromMenu(withoutRow)}>Delete Row</MenuItem>
      </Menu>
      <DialogActions sx={{ bgcolor: '#f8fafc', borderTop: '1px solid #e2e8f0' }}>
        <Button onClick={onClose} disabled={saving} color="inherit" sx={{ fontWeight: 'bold' }}>Cancel</Button>
        <Button variant="contained" color="success" disabled={saving} sx={{ fontWeight: 'bold' }} onClick={() => void save()}
          startIcon={saving ? <CircularProgress size={16} color="inherit" /> : undefined}>
          Save Items & Add to Bill
        </Button>
      </DialogActions>
    </Dialog>
  );
}
