/** The texts of each row of a printed table, cell by cell. */
export function tableRows(table: Element): string[][] {
  return [...table.querySelectorAll('tr')].map((row) => [...row.querySelectorAll('th, td')].map((cell) => cell.textContent ?? ''));
}
