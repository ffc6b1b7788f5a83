// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { DraftListItem, ResolvedDraft } from '../../cache/localDrafts';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { TerminalServices } from '../../session/terminalServices';
import { clientFor, freshSession, signInWithModule } from '../../session/testing/serviceSession';
import { AppTheme } from '../../theme/AppTheme';
import { DraftsDialog, type DraftsDialogProps } from './DraftsDialog';
import { DELETE_LOCAL_DRAFT_QUESTION } from './draftList';

const localDraft: DraftListItem = {
  id: 'q-local-1', invoiceNumber: 'MFH-998', grandTotal: 1234.5, createdAt: '2026-01-05T08:37:00.000Z',
  customer: { name: 'Walk-in Customer', phone: '' }, status: 'draft', isLocalDraft: true,
};

describe('drafts button and list', () => {
  const service = localServiceForSuite();
  let services: TerminalServices;
  let local: {
    fetchLocalDrafts: ReturnType<typeof vi.fn<() => Promise<DraftListItem[]>>>;
    resolveLocalDraft: ReturnType<typeof vi.fn<(id: string) => Promise<ResolvedDraft | null>>>;
    deleteLocalDraft: ReturnType<typeof vi.fn<(id: string) => Promise<void>>>;
  };

  beforeEach(async () => {
    await freshSession();
    services = { platform: createTestPlatform(), client: () => clientFor(service.baseUrl).client };
    await signInWithModule(service.baseUrl, 'POS_GARMENT');
    local = {
      fetchLocalDrafts: vi.fn(async () => [localDraft]),
      resolveLocalDraft: vi.fn(async (id: string): Promise<ResolvedDraft | null> => ({ ...localDraft, id, localCart: [] })),
      deleteLocalDraft: vi.fn(async () => undefined),
    };
    captureWarnings();
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  const show = (props: Partial<DraftsDialogProps> = {}) => {
    const handlers = { onSelectDraft: vi.fn(), onDraftDeleted: vi.fn() };
    const view = render(<AppTheme><DraftsDialog services={services} {...local} {...handlers} {...props} /></AppTheme>);
    return { ...handlers, view };
  };
  const openList = async () => {
    fireEvent.click(screen.getByRole('button', { name: /Drafts/ }));
    return screen.findByRole('menu');
  };

  it('counts the drafts and lists a local draft once, marked offline, before the service\'s', async () => {
    show();
    const menu = await openList();
    await waitFor(() => expect(within(menu).queryByText('Loading...')).toBeNull());
    // The service's only garment draft is the same bill: one entry.
    const items = within(menu).getAllByRole('menuitem');
    expect(items).toHaveLength(1);
    expect(items[0].textContent).toContain('Walk-in Customer (₹1235)');
    expect(items[0].textContent).toContain('| Bill: MFH-998 · Offline');
    expect(within(menu).getAllByText(/Bill: MFH-998/)).toHaveLength(1);
    expect(screen.getByText(String(items.length))).toBeTruthy();
  });

  it('shows "No saved drafts" and no badge when there are none', async () => {
    local.fetchLocalDrafts.mockResolvedValue([]);
    show({ apiBasePath: '/universal/sales', services: { ...services, client: () => clientFor('http://127.0.0.1:1/api').client } });
    const menu = await openList();
    expect(await within(menu).findByText('No saved drafts')).toBeTruthy();
    expect(document.querySelector('.MuiBadge-invisible')).not.toBeNull();
  });

  it('hands a chosen local draft over in full and a service draft as listed, closing the list', async () => {
    local.fetchLocalDrafts.mockResolvedValue([{ ...localDraft, invoiceNumber: 'DRAFT-00000009' }]);
    const { onSelectDraft } = show();
    let menu = await openList();
    fireEvent.click(await within(menu).findByText(/Bill: DRAFT-00000009/));
    await waitFor(() => expect(onSelectDraft).toHaveBeenCalledWith(expect.objectContaining({ id: 'q-local-1', localCart: [] })));
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());

    menu = await openList();
    fireEvent.click(within(menu).getByText(/Bill: MFH-998$/));
    await waitFor(() => expect(onSelectDraft).toHaveBeenCalledTimes(2));
    expect(onSelectDraft.mock.calls[1][0]).toMatchObject({ invoiceNumber: 'MFH-998', customer: { name: expect.any(String) } });
    expect(onSelectDraft.mock.calls[1][0]).not.toHaveProperty('isLocalDraft', true);
    expect(local.resolveLocalDraft).toHaveBeenCalledTimes(1);
  });

  it('opens the service\'s copy of a local draft uploaded after the list was shown, and keeps the list of one deleted meanwhile', async () => {
    // The local draft MFH-998 went up while the list was open: the service holds it now.
    const { onSelectDraft } = show();
    let menu = await openList();
    const entry = await within(menu).findByText(/Bill: MFH-998 · Offline/);
    local.resolveLocalDraft.mockResolvedValue(null);
    local.fetchLocalDrafts.mockResolvedValue([]);
    fireEvent.click(entry);
    await waitFor(() => expect(onSelectDraft).toHaveBeenCalledTimes(1));
    expect(onSelectDraft.mock.calls[0][0]).toMatchObject({ invoiceNumber: 'MFH-998' });
    expect(onSelectDraft.mock.calls[0][0]).not.toHaveProperty('isLocalDraft', true);
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());

    // A local draft deleted elsewhere has no copy: nothing opens, the list shows it gone.
    local.fetchLocalDrafts.mockResolvedValue([{ ...localDraft, invoiceNumber: 'DRAFT-00000009' }]);
    cleanup();
    const second = show();
    menu = await openList();
    const gone = await within(menu).findByText(/Bill: DRAFT-00000009 · Offline/);
    local.fetchLocalDrafts.mockResolvedValue([]);
    fireEvent.click(gone);
    await waitFor(() => expect(within(screen.getByRole('menu')).queryByText(/DRAFT-00000009/)).toBeNull());
    expect(second.onSelectDraft).not.toHaveBeenCalled();
  });

  it('deletes a local draft once confirmed without opening it, and keeps the list open', async () => {
    const confirm = vi.fn(() => false);
    const { onSelectDraft, onDraftDeleted } = show({ confirm });
    const menu = await openList();
    const entry = (await within(menu).findByText(/Bill: MFH-998/)).closest('li')!;
    fireEvent.click(within(entry).getByRole('button', { name: 'Delete draft' }));
    await waitFor(() => expect(confirm).toHaveBeenCalledWith(DELETE_LOCAL_DRAFT_QUESTION));
    expect(local.deleteLocalDraft).not.toHaveBeenCalled();

    confirm.mockReturnValue(true);
    fireEvent.click(within(entry).getByRole('button', { name: 'Delete draft' }));
    await waitFor(() => expect(onDraftDeleted).toHaveBeenCalledWith(localDraft));
    expect(local.deleteLocalDraft).toHaveBeenCalledWith('q-local-1');
    expect(within(menu).queryByText(/Bill: MFH-998 · Offline/)).toBeNull();
    expect(onSelectDraft).not.toHaveBeenCalled();
    expect(screen.getByRole('menu')).toBeTruthy();
  });

  it('reloads when the trigger changes', async () => {
    const { view, onSelectDraft } = show({ refreshTrigger: 1 });
    await waitFor(() => expect(local.fetchLocalDrafts).toHaveBeenCalledTimes(1));
    view.rerender(<AppTheme><DraftsDialog services={services} {...local} onSelectDraft={onSelectDraft} refreshTrigger={2} /></AppTheme>);
    await waitFor(() => expect(local.fetchLocalDrafts).toHaveBeenCalledTimes(2));
  });
});
