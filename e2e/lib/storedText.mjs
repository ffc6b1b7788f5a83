// Looks for text in what a program wrote, in the forms storage keeps it: UTF-8, or UTF-16 as the
// web view's storage may.
import fs from 'node:fs';
import path from 'node:path';

/** Every file below the folder. */
export function filesUnder(folder) {
  return fs.readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
}

export function holdsText(bytes, text) {
  return [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')].some((needle) => bytes.includes(needle));
}
