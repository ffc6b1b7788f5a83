// Rupees as the cashier types them into a shift's amount field, as whole paise.

/** Paise for text such as "2000", "2,000" or "1999.50"; null when it is not such an amount. */
export function typedPaise(text: string): number | null {
  const plain = text.trim().replace(/,/g, '');
  if (!/^\d{1,10}(\.\d{1,2})?$/.test(plain)) return null;
  const [whole, fraction = ''] = plain.split('.');
  return Number(whole) * 100 + Number(fraction.padEnd(2, '0'));
}
