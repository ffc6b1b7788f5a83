// The logo of the print dialog's document, as a data URL once it is fetched; `loading` holds the
// print until it is in (or given up on), so the first print of a session carries it too.
import { useEffect, useState } from 'react';
import type { HttpService } from '../platform';
import { webViewSettingsArea } from '../session/persistentSettings';
import { printedLogo } from './printedLogo';

export function usePrintedLogo(url: string, http: HttpService | null): { logo: string; loading: boolean } {
  const [settled, setSettled] = useState<{ url: string; logo: string } | null>(null);
  useEffect(() => {
    let current = true;
    void printedLogo(url, http, webViewSettingsArea()).then((logo) => {
      if (current) setSettled({ url, logo });
    });
    return () => {
      current = false;
    };
  }, [url, http]);
  const done = settled?.url === url;
  return { logo: done ? settled.logo : '', loading: !done && url.trim() !== '' };
}
