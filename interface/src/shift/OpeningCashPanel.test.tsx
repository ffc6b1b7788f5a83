// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { AppTheme } from '../theme/AppTheme';
import { OpeningCashPanel, SCANNED_NOT_CASH } from './OpeningCashPanel';

describe('the opening cash', () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('opens the shift with the amount typed, and takes no scanned code for cash', async () => {
    vi.useFakeTimers({ toFake: ['performance', 'Date'] });
    const onOpenShift = vi.fn(() => Promise.resolve());
    render(<AppTheme><OpeningCashPanel onOpenShift={onOpenShift} /></AppTheme>);
    const field = screen.getByLabelText('Opening cash (₹)');
    // A scanner's EAN-8: eight keys and Enter a few milliseconds apart.
    for (const key of [...'89012345', 'Enter']) {
      if (key !== 'Enter') fireEvent.change(field, { target: { value: `${(field as HTMLInputElement).value}${key}` } });
      fireEvent.keyDown(field, { key });
      vi.advanceTimersByTime(5);
    }
    expect(await screen.findByText(SCANNED_NOT_CASH)).toBeTruthy();
    expect((field as HTMLInputElement).value).toBe('');
    expect(onOpenShift).not.toHaveBeenCalled();

    // A person's typing, keys a fifth of a second apart.
    for (const key of [...'2000', 'Enter']) {
      if (key !== 'Enter') fireEvent.change(field, { target: { value: `${(field as HTMLInputElement).value}${key}` } });
      fireEvent.keyDown(field, { key });
      vi.advanceTimersByTime(200);
    }
    vi.useRealTimers();
    await waitFor(() => expect(onOpenShift).toHaveBeenCalledWith(200000));
  });
});
