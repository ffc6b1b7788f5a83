// A sale made offline names its customer and products by the temp ids they had then; before it
// goes to the service those become the ids the service gave them. Pure: payload in, payload out.

export type IdMap = ReadonlyMap<string, string>;
type JsonObject = Record<string, unknown>;

// Ids the map does not know (server ids already, or records whose creation failed) go as they are.
function replaceMapped(record: JsonObject, field: string, idMap: IdMap): void {
  const id = record[field];
  if (typeof id === 'string' && id !== '' && idMap.has(id)) record[field] = idMap.get(id);
}

function numberOr(value: unknown, fallback: number): number {
  if (value === null || value === undefined || value === '') return fallback;
  const number = Number(value);
  return Number.isNaN(number) ? fallback : number;
}

function rewriteItem(item: unknown, idMap: IdMap): unknown {
  if (typeof item !== 'object' || item === null || Array.isArray(item)) return item;
  const line: JsonObject = { ...(item as JsonObject) };
  replaceMapped(line, 'productId', idMap);
  replaceMapped(line, 'variantId', idMap);
  // The service reads `qty` and `rate`; lines may carry `quantity` and `price` instead. A line
  // without a usable quantity still sells one piece.
  line.qty = numberOr(line.qty, 0) || numberOr(line.quantity, 0) || 1;
  line.rate = numberOr(line.rate, numberOr(line.price, 0));
  return line;
}

export function rewriteIds<T extends JsonObject>(payload: T, idMap: IdMap): T {
  const copy: JsonObject = { ...payload };
  replaceMapped(copy, 'customerId', idMap);
  if (Array.isArray(copy.items)) copy.items = copy.items.map((item) => rewriteItem(item, idMap));
  return copy as T;
}
