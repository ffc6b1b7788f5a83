// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { AppTheme } from '../theme/AppTheme';
import { noAmounts } from './shiftRecords';
import { shiftReport } from './shiftReport';
import { DIFFERENCE_REASON_PROBLEM, ShiftReportDialog } from './ShiftReportDialog';

// ₹2,000 float and ₹1,050 of cash sales: ₹3,050 expected in the drawer.
const report = shiftReport({
  float: 200000,
  sales: [{
    invoiceNumber: 'INV-1', createdAt: '2027-01-04T10:00:00.000Z', gross: 105000, discount: 0, net: 105000,
    lines: [{ taxRate: 5, taxable: 100000, cgst: 2500, sgst: 2500, igst: 0 }], payments: { ...noAmounts(), cash: 105000 },
  }],
  creditNotes: [],
  cashMovements: [],
});

describe('the shift report dialog', () => {
  afterEach(cleanup);

  function shown(kind: 'x' | 'z') {
    const onCloseShift = vi.fn(() => Promise.resolve());
    render(<AppTheme><ShiftReportDialog kind={kind} report={report} onCloseShift={onCloseShift} onClose={() => undefined} /></AppTheme>);
    return { dialog: screen.getByRole('dialog'), onCloseShift };
  }

  it('shows the X report and closes nothing', () => {
    const { dialog } = shown('x');
    expect(within(within(dialog).getByRole('region', { name: 'Cash drawer' })).getByText('₹3,050.00')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: 'Close shift' })).toBeNull();
  });

  it('counts the drawer, asks the reason for a difference and closes the shift with the count', async () => {
    const { dialog, onCloseShift } = shown('z');
    const type = (label: string, value: string) => fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
    type('₹2000 note', '1');
    type('₹500 note', '2');
    type('₹20 coin', '2');
    const counted = within(dialog).getByRole('region', { name: 'Counted cash' });
    expect(within(counted).getByText('₹3,040.00')).toBeTruthy();
    expect(within(counted).getByText('Difference (Short)')).toBeTruthy();

    fireEvent.click(within(dialog).getByRole('button', { name: 'Close shift' }));
    expect(await within(dialog).findByText(DIFFERENCE_REASON_PROBLEM)).toBeTruthy();
    expect(onCloseShift).not.toHaveBeenCalled();

    type('Reason for the difference', 'Change given short');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close shift' }));
    await waitFor(() => expect(onCloseShift).toHaveBeenCalledTimes(1));
    const [count, reason] = onCloseShift.mock.calls[0] as unknown as [Record<string, number | undefined>, string];
    expect(Object.fromEntries(Object.entries(count).filter(([, pieces]) => pieces !== undefined))).toEqual({ note2000: 1, note500: 2, coin20: 2 });
    expect(reason).toBe('Change given short');
  });
});
