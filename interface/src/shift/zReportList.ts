// The Z reports of a store's terminals for one day, as the billing service keeps them: what the
// owner's page lists. A shift belongs to the day it opened in India.
import type { ApiClient } from '../session/apiClient';
import { endpoints } from '../session/serviceEndpoints';

export interface ListedZReport {
  id: string;
  deviceId: string;
  zNumber: number;
  cashierName: string;
  openedAt: string;
  closedAt: string;
  /** Paise. */
  expectedCash: number;
  countedCash: number;
  difference: number;
  differenceReason: string;
}

const INDIA_OFFSET_MS = 330 * 60_000;

/** The day in India at this moment, as YYYY-MM-DD. */
export function indiaDay(nowMs: number): string {
  return new Date(nowMs + INDIA_OFFSET_MS).toISOString().slice(0, 10);
}

/** A time stamp as a clock time in India: "09:05". */
export function indiaClockTime(stamp: string): string {
  return indiaDateTime(stamp).slice(-5);
}

/** A time stamp as a date and clock time in India: "04/01/2027 09:05". */
export function indiaDateTime(stamp: string): string {
  const at = Date.parse(stamp);
  if (Number.isNaN(at)) return '';
  const [date, time] = new Date(at + INDIA_OFFSET_MS).toISOString().split('T');
  const [year, month, day] = date.split('-');
  return `${day}/${month}/${year} ${time.slice(0, 5)}`;
}

function whole(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export async function zReportsOfDay(client: ApiClient, day: string): Promise<ListedZReport[]> {
  const response = await client.get<{ data?: unknown }>(endpoints.zReports, { params: { day } });
  const rows = Array.isArray(response.data?.data) ? (response.data.data as Record<string, unknown>[]) : [];
  return rows.map((row) => ({
    id: text(row.id),
    deviceId: text(row.deviceId),
    zNumber: whole(row.zNumber),
    cashierName: text(row.cashierName),
    openedAt: text(row.openedAt),
    closedAt: text(row.closedAt),
    expectedCash: whole(row.expectedCash),
    countedCash: whole(row.countedCash),
    difference: whole(row.difference),
    differenceReason: text(row.differenceReason),
  }));
}
