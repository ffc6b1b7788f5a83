// A shift open on this terminal in the session's store, for tests of the billing screens, which
// bill only while one is open.
import type { Platform } from '../platform';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { openShift, openShiftOf, type Shift } from './shiftStore';

export async function shiftOpenHere(p: Platform, openingFloat = 200000): Promise<Shift> {
  const { storeId: orgId, moduleCode } = readSession();
  const deviceId = getOrCreateDeviceId();
  return (await openShiftOf(orgId, deviceId, p))
    ?? openShift({ orgId, moduleCode, deviceId, cashierId: '1', cashierName: 'Test cashier', openingFloat }, p);
}
