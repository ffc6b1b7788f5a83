// Barcodes for products added while offline: "{prefix}-{deviceTag}-{sequence}". The device
// tag keeps two terminals of one store apart; the sequence lives in the meta store per
// workspace and device, and once stored it rules over the starting value from the settings.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { hasDatabase } from './localDatabase';
import { getMetaValue, setMetaValue } from './metaStore';
import { oneAtATime } from './oneAtATime';

export interface OfflineBarcodeRequest {
  orgId: string;
  moduleCode: string;
  /** "SKU" when missing. */
  prefix?: string | null;
  deviceId?: string | null;
  /** First sequence while none is stored; 10000 when missing, zero or not a number. */
  startAt?: number | string | null;
}

/** Upper-case letters and digits only, or the fallback when nothing is left. */
export function barcodeNormalForm(text: string | null | undefined, fallback: string): string {
  const normal = (text ?? '').trim().toUpperCase().replace(/[^A-Z0-9]/g, '');
  return normal || fallback;
}

function startingSequence(startAt: OfflineBarcodeRequest['startAt']): number {
  const start = Number(startAt);
  if (!Number.isFinite(start) || start === 0) return 10000;
  return Math.max(start, 1);
}

function storedSequence(text: string): number | null {
  const stored = Number(text);
  return Number.isFinite(stored) && stored > 0 ? stored : null;
}

export async function nextOfflineBarcode(request: OfflineBarcodeRequest, p: Platform = platform()): Promise<string> {
  const prefix = barcodeNormalForm(request.prefix, 'SKU');
  const { orgId, moduleCode } = request;
  if (!hasDatabase(p) || !orgId || !moduleCode) {
    const time8 = String(Math.trunc(p.now())).slice(-8).padStart(8, '0');
    return `${prefix}-OFF-${time8}`;
  }
  const deviceTag = barcodeNormalForm(request.deviceId, 'LOCAL').slice(-6);
  const key = `barcode_seq:${orgId}:${moduleCode}:${deviceTag}`;
  return oneAtATime(key, async () => {
    const sequence = storedSequence(await getMetaValue(key, p)) ?? startingSequence(request.startAt);
    await setMetaValue(key, String(sequence + 1), p);
    return `${prefix}-${deviceTag}-${String(sequence).padStart(5, '0')}`;
  });
}
