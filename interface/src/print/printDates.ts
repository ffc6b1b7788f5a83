// Dates of a bill and of its print. The bill carries its date in the "en-IN" short form,
// day/month/year without leading zeros (5/1/2026); a printed document writes every date as
// dd/mm/yyyy (05/01/2026). Read and written in the terminal's local time.

const PAYMENT_TERM_DAYS = 30;

export function shortDate(date: Date): string {
  return `${date.getDate()}/${date.getMonth() + 1}/${date.getFullYear()}`;
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/** A date as every printed document writes it: 05/01/2026. */
export function printedDate(date: Date): string {
  return `${twoDigits(date.getDate())}/${twoDigits(date.getMonth() + 1)}/${date.getFullYear()}`;
}

/** The bill's date text as printed; a text that names no date prints as it is. */
export function printedBillDate(billDate: string, today: Date): string {
  if (!billDate) return printedDate(today);
  const date = readShortDate(billDate);
  return date ? printedDate(date) : billDate;
}

/** A short date as a local calendar day, or null when the text is not a real date. */
export function readShortDate(text: string): Date | null {
  const parts = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(text.trim());
  if (!parts) return null;
  const [day, month, year] = parts.slice(1).map(Number);
  const date = new Date(year, month - 1, day);
  // The Date constructor rolls 31/2 over into March; such a text names no day.
  return date.getDate() === day && date.getMonth() === month - 1 ? date : null;
}

/** The bill date (today when the bill has none) plus 30 days, as printed; empty when the date cannot be read. */
export function dueDate(billDate: string, today: Date): string {
  const start = billDate ? readShortDate(billDate) : today;
  if (!start) return '';
  return printedDate(new Date(start.getFullYear(), start.getMonth(), start.getDate() + PAYMENT_TERM_DAYS));
}
