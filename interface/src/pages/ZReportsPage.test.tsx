// @vitest-environment jsdom
// The owner's page of Z reports, against the local billing service.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { getOrCreateDeviceId } from '../session/sessionStore';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { AppTheme } from '../theme/AppTheme';
import { ZReportsPage } from './ZReportsPage';

const openedAt = '2027-01-04T03:30:00.000Z'; // 9 a.m. in India

function zReport(zNumber: number, shiftId: string, count: Record<string, number>, countedCash: number) {
  return {
    shiftId, openedAt, zNumber, closedAt: '2027-01-04T15:00:00.000Z', cashierName: 'Asha', openingFloat: 200000,
    report: { float: 200000, payments: { cash: 105000 }, refunds: { cash: 0 }, cashIn: 0, cashOut: 0, expectedCash: 305000 },
    count, countedCash, difference: countedCash - 305000, differenceReason: countedCash === 305000 ? '' : 'Change given short',
  };
}

describe('the Z reports page', () => {
  const service = localServiceForSuite();
  afterEach(cleanup);

  it("lists the day's Z reports of the store with their differences", async () => {
    await freshSession();
    await signInWithWorkspace(service.baseUrl, 'owner@demo.tavorin.test');
    const { client } = clientFor(service.baseUrl);
    const deviceId = getOrCreateDeviceId();
    const headers = { 'x-desktop-device-id': deviceId };
    await client.post('/desktop/register-device', { deviceId, deviceType: 'DESKTOP_TERMINAL' });
    await client.post('/shifts/z-reports', zReport(1, `short-${Date.now()}`, { note2000: 1, note500: 2, coin20: 2 }, 304000), { headers });
    await client.post('/shifts/z-reports', zReport(2, `even-${Date.now()}`, { note2000: 1, note500: 2, coin20: 2, coin10: 1 }, 305000), { headers });

    render(
      <AppTheme>
        <MemoryRouter>
          <ZReportsPage services={{ platform: createTestPlatform({ now: () => Date.parse(openedAt) }), client: () => client }} />
        </MemoryRouter>
      </AppTheme>,
    );
    const table = await screen.findByRole('table', { name: 'Z reports of the day' }, { timeout: 20000 });
    const rows = within(table).getAllByRole('row').slice(1).map((row) => within(row).getAllByRole('cell').map((cell) => cell.textContent));
    const ours = rows.filter((cells) => cells[0] === deviceId);
    expect(ours).toEqual([
      [deviceId, '1', 'Asha', '09:00', '20:30', '₹3,050.00', '₹3,040.00', '₹-10.00', 'Change given short'],
      [deviceId, '2', 'Asha', '09:00', '20:30', '₹3,050.00', '₹3,050.00', '₹0.00', ''],
    ]);

    fireEvent.change(screen.getByLabelText('Day'), { target: { value: '2027-01-05' } });
    expect(await screen.findByText('No Z reports on this day.', {}, { timeout: 20000 })).toBeTruthy();
  });
});
