// The name a bill's PDF copy is written under in the terminal's folder of printed bills. Two
// bills never share a name: the store and the invoice number are written so that distinct texts
// stay distinct even where the file system ignores case (Windows), and in the few characters the
// host takes ([A-Za-z0-9 ._-]).
import type { PaperSize } from './templateRegistry';

export interface PdfCopy {
  storeId: string;
  invoiceNumber: string;
  templateId: string;
  paper: PaperSize;
  duplicate: boolean;
}

// The host takes names of up to 120 characters; the format, paper and ".pdf" take the rest.
const MAX_NAMED_LENGTH = 72;

/**
 * Upper-case letters, digits and "-" stay as they are; a lower-case letter is marked by a "."
 * before it; every other byte of the UTF-8 text is "_" and two lower-case hex digits. Each piece
 * is told by its first character, so the text reads back one way only, also with case ignored.
 */
export function fileNamePart(text: string): string {
  let part = '';
  for (const byte of new TextEncoder().encode(text)) {
    const char = String.fromCharCode(byte);
    if (/[A-Z0-9-]/.test(char)) part += char;
    else if (/[a-z]/.test(char)) part += `.${char}`;
    else part += `_${byte.toString(16).padStart(2, '0')}`;
  }
  return part;
}

/** FNV-1a over the text's UTF-8 bytes: keeps a shortened name tied to the whole text. */
function digest(text: string): string {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).toUpperCase().padStart(8, '0');
}

/**
 * "Store-{store} {invoice} {format} {paper}", with " DUPLICATE" for a copy printed again, e.g.
 * "Store-3 INV_2f2026_2f0001 thermal_compact 80mm.pdf" for "INV/2026/0001". The spaces part the
 * pieces, and no written store or number holds one.
 */
export function pdfFileNameFor({ storeId, invoiceNumber, templateId, paper, duplicate }: PdfCopy): string {
  // A lone "_" is no written text (an escape always has its two digits): an empty one stays apart.
  const store = fileNamePart(storeId) || '_';
  const number = fileNamePart(invoiceNumber) || '_';
  let named = `Store-${store} ${number}`;
  if (named.length > MAX_NAMED_LENGTH) {
    // A very long store or number keeps its start and a digest of the whole, so it stays apart.
    named = `Store-${store.slice(0, 16)} ${number.slice(0, 40)}-H${digest(`${storeId}\u0000${invoiceNumber}`)}`;
  }
  const plain = (text: string) => text.replace(/[^A-Za-z0-9_-]+/g, '-');
  return `${[named, plain(templateId), plain(paper), duplicate ? 'DUPLICATE' : ''].filter(Boolean).join(' ')}.pdf`;
}
