// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import { clientFor } from '../../session/testing/serviceSession';
import { AppTheme } from '../../theme/AppTheme';
import { QuickAddDialog, type QuickAddDialogProps } from './QuickAddDialog';
import { ROWS_INCOMPLETE, SOME_ROWS_FAILED, type QuickAddRequest } from './quickAddRows';

// Nothing listens on port 1: the suggestion requests fail and the dialog falls back.
const services = { platform: createTestPlatform(), client: () => clientFor('http://127.0.0.1:1/api').client };

function show(props: Partial<QuickAddDialogProps> = {}) {
  const handlers = {
    onClose: vi.fn(), onSuccess: vi.fn(), alert: vi.fn(),
    submitQuickAdd: vi.fn(async (request: QuickAddRequest) => ({ success: true as const, data: { id: `p-${request.name}`, name: request.name } })),
  };
  const dialog = (more: Partial<QuickAddDialogProps>) => (
    <AppTheme><QuickAddDialog open initialBarcode="8901" context="garment" services={services}
      loadAttributeSuggestionsCache={async () => null} saveAttributeSuggestionsCache={() => undefined} {...handlers} {...props} {...more} /></AppTheme>
  );
  const { rerender } = render(dialog({}));
  return { ...handlers, rerender: (more: Partial<QuickAddDialogProps>) => rerender(dialog(more)) };
}

const cell = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, text: string) => fireEvent.change(cell(label), { target: { value: text } });
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save Items & Add to Bill' }));

describe('quick-add dialog', () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('opens with one row holding the barcode, under the garment columns', async () => {
    show();
    expect(cell('Barcode 1').value).toBe('8901');
    const headers = screen.getAllByRole('columnheader').map((header) => header.textContent);
    expect(headers).toEqual(['#', 'Barcode', 'Item Name *', 'HSN', 'Design No', 'Brand', 'Category', 'Size', 'Color', 'GST %', 'Qty',
      'Purchase Rate', 'MRP', 'Sale Rate *']);
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
  });

  it.each([
    ['a name without a sale rate', 'Kurta', '0'],
    ['a sale rate without a name', '', '10'],
  ])('refuses %s and submits nothing', async (_, name, rate) => {
    const { submitQuickAdd, alert } = show();
    type('Item Name 1', name);
    type('Sale Rate 1', rate);
    save();
    expect(alert).toHaveBeenCalledWith(ROWS_INCOMPLETE);
    expect(submitQuickAdd).not.toHaveBeenCalled();
  });

  it('submits every row, hands each product to the bill in row order and closes', async () => {
    const { submitQuickAdd, onSuccess, onClose } = show();
    type('Item Name 1', 'Kurta');
    type('Sale Rate 1', '799');
    type('Size 1', 'xl');
    type('Color 1', 'nAVY');
    fireEvent.click(screen.getByRole('button', { name: 'Row 1 menu' }));
    fireEvent.click(within(screen.getByRole('menu')).getByText('Duplicate Row'));
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    type('Item Name 2', 'Kurta Long');
    save();
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(submitQuickAdd.mock.calls.map(([request]) => request)).toEqual([
      expect.objectContaining({ barcode: '8901', name: 'Kurta', rate: '799', size: 'XL', color: 'Navy', moduleData: { itemType: 'GOODS' } }),
      expect.objectContaining({ barcode: '8901', name: 'Kurta Long', rate: '799', size: 'XL' }),
    ]);
    expect(onSuccess.mock.calls.map(([product]) => product.name)).toEqual(['Kurta', 'Kurta Long']);
  });

  it('keeps the dialog with only the failed rows, after handing over the rows that were created', async () => {
    const submitQuickAdd = vi.fn(async (request: QuickAddRequest) => {
      if (request.name === 'Bad') throw new Error('Select a store and module before quick add.');
      return { success: true as const, data: { id: 'p-1', name: request.name } };
    });
    const { onSuccess, onClose, alert } = show({ submitQuickAdd });
    type('Item Name 1', 'Good');
    type('Sale Rate 1', '10');
    fireEvent.click(screen.getByRole('button', { name: 'Row 1 menu' }));
    fireEvent.click(within(screen.getByRole('menu')).getByText('Add New Row'));
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(cell('Barcode 2').value).toBe('');
    type('Item Name 2', 'Bad');
    type('Sale Rate 2', '20');
    save();
    await waitFor(() => expect(alert).toHaveBeenCalledWith(SOME_ROWS_FAILED));
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByLabelText('Item Name 2')).toBeNull());
    expect(cell('Item Name 1').value).toBe('Bad');
    expect((screen.getByRole('button', { name: 'Save Items & Add to Bill' }) as HTMLButtonElement).disabled).toBe(false);

    // The retry sends the failed row alone: the created one is not created twice.
    submitQuickAdd.mockClear();
    type('Item Name 1', 'Fixed');
    save();
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(submitQuickAdd.mock.calls.map(([request]) => request.name)).toEqual(['Fixed']);
    expect(onSuccess.mock.calls.map(([product]) => product.name)).toEqual(['Good', 'Fixed']);
  });

  it('never deletes the only row', async () => {
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Row 1 menu' }));
    fireEvent.click(within(screen.getByRole('menu')).getByText('Delete Row'));
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(cell('Barcode 1').value).toBe('8901');
  });

  it('disables both buttons while saving', async () => {
    let finish: () => void = () => undefined;
    const submitQuickAdd = vi.fn(() => new Promise<{ success: true; data: { id: string } }>((resolve) => {
      finish = () => resolve({ success: true, data: { id: 'p' } });
    }));
    show({ submitQuickAdd });
    type('Item Name 1', 'Cap');
    type('Sale Rate 1', '99');
    save();
    await waitFor(() => expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true));
    expect((screen.getByRole('button', { name: /Save Items/ }) as HTMLButtonElement).disabled).toBe(true);
    finish();
    await waitFor(() => expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(false));
  });

  it('leaves a dialog opened later alone when the save of a closed one ends', async () => {
    const finish: ((outcome: 'created' | 'failed') => void)[] = [];
    const submitQuickAdd = vi.fn((request: QuickAddRequest) => new Promise<{ success: true; data: { id: string; name: string } }>((resolve, reject) => {
      finish.push((outcome) => (outcome === 'created' ? resolve({ success: true, data: { id: 'p', name: request.name } }) : reject(new Error('lost'))));
    }));
    const { onClose, onSuccess, alert, rerender } = show({ submitQuickAdd });
    const saveButton = () => screen.getByRole('button', { name: /Save Items/ }) as HTMLButtonElement;
    for (const outcome of ['created', 'failed'] as const) {
      type('Item Name 1', `Cap ${outcome}`);
      type('Sale Rate 1', '99');
      save();
      await waitFor(() => expect(saveButton().disabled).toBe(true));
      rerender({ open: false });
      rerender({ open: true, initialBarcode: `LATER-${outcome}` });
      await waitFor(() => expect(cell('Barcode 1').value).toBe(`LATER-${outcome}`));
      expect(saveButton().disabled).toBe(false);

      finish.at(-1)!(outcome);
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(cell('Barcode 1').value).toBe(`LATER-${outcome}`);
      expect(saveButton().disabled).toBe(false);
    }
    expect(onClose).not.toHaveBeenCalled();
    expect(alert).not.toHaveBeenCalled();
    // The product the closed dialog created still reaches the bill.
    expect(onSuccess.mock.calls.map(([product]) => product.name)).toEqual(['Cap created']);
  });
});
