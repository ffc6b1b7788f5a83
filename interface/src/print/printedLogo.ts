// The organisation's logo on printed bills. The page shows images only from its own documents and
// from data URLs, so the logo is fetched through the host's HTTP service, whose allow-list decides
// what may be reached, and kept as a data URL: for the session, and in the web view's storage so
// that it prints offline after a restart too. A logo that cannot be had prints no logo: the bill
// prints all the same.
import type { HttpService } from '../platform';
import { exchangeBytes } from '../session/httpExchange';
import type { SettingsArea } from '../session/persistentSettings';

/** How long a print waits for the logo before it goes without. */
export const LOGO_WAIT_MS = 5000;
const MAX_LOGO_BYTES = 1024 * 1024;
const IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'image/svg+xml'];

const kept = new Map<string, Promise<string>>();
export const KEPT_LOGO_KEY = 'tavorin_printed_logo';
// A larger logo is kept for the session only: the web view's storage is small and shared.
const MAX_KEPT_LOGO_CHARS = 400_000;

/** The logo kept by an earlier session for this address, or ''. */
function storedLogo(area: SettingsArea, address: string): string {
  try {
    const stored = JSON.parse(area.getItem(KEPT_LOGO_KEY) ?? 'null') as { url?: unknown; dataUrl?: unknown } | null;
    const dataUrl = stored?.url === address ? stored.dataUrl : '';
    return typeof dataUrl === 'string' && dataUrl.startsWith('data:image/') ? dataUrl : '';
  } catch {
    return '';
  }
}

function keepLogo(area: SettingsArea, address: string, dataUrl: string): void {
  if (dataUrl.length > MAX_KEPT_LOGO_CHARS) return;
  try {
    area.setItem(KEPT_LOGO_KEY, JSON.stringify({ url: address, dataUrl }));
  } catch (failure) {
    console.warn('Printed logo not kept for offline use:', failure instanceof Error ? failure.message : String(failure));
  }
}

function headerValue(headers: [string, string][], name: string): string {
  return headers.find(([key]) => key.toLowerCase() === name)?.[1] ?? '';
}

function dataUrlOf(type: string, bytes: Uint8Array): string {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return `data:${type};base64,${btoa(binary)}`;
}

async function fetchLogo(url: string, http: HttpService | null): Promise<string> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), LOGO_WAIT_MS);
  try {
    const reply = await exchangeBytes(http, { method: 'GET', url, headers: [['Accept', IMAGE_TYPES.join(', ')]], body: null, timeout: LOGO_WAIT_MS, signal: controller.signal });
    if (reply.status !== 200) throw new Error(`the logo's address answered ${reply.status}`);
    const type = headerValue(reply.headers, 'content-type').split(';')[0].trim().toLowerCase();
    if (!IMAGE_TYPES.includes(type)) throw new Error(`the logo is not an image (${type || 'no type'})`);
    if (reply.body.length === 0 || reply.body.length > MAX_LOGO_BYTES) throw new Error('the logo is empty or larger than 1 MiB');
    return dataUrlOf(type, reply.body);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * The logo at `url` as a data URL, or '' when there is none to print. A data URL of an image is
 * taken as it is; any other address is fetched once per session (a failed fetch is tried again at
 * the next print). A logo kept in `area` by an earlier session prints at once, offline too, while
 * the fetch brings it up to date for the next prints.
 */
export function printedLogo(url: string, http: HttpService | null, area: SettingsArea | null = null): Promise<string> {
  const address = url.trim();
  if (!address) return Promise.resolve('');
  if (/^data:image\//i.test(address)) return Promise.resolve(address);
  const known = kept.get(address);
  if (known) return known;
  const stored = area ? storedLogo(area, address) : '';
  const fetched = fetchLogo(address, http).then(
    (dataUrl) => {
      if (area) keepLogo(area, address, dataUrl);
      return dataUrl;
    },
    (failure: unknown) => {
      kept.delete(address);
      console.warn('Printed logo unavailable:', failure instanceof Error ? failure.message : String(failure));
      return stored;
    },
  );
  kept.set(address, fetched);
  return stored ? Promise.resolve(stored) : fetched;
}

/** Forgets the logos kept this session (tests only). */
export function forgetPrintedLogos(): void {
  kept.clear();
}
