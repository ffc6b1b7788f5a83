// Records made offline (a quick-added product, a new customer) carry temp ids until their
// upload maps them to the service's. A sale saved online names them by the service's ids.
import { isTempId } from '../../cache/identifiers';
import type { SalePayload } from './salePayload';

/** The temp ids the sale names: its customer and the products and variants of its lines. */
export function tempIdsOf(payload: SalePayload): string[] {
  const named: unknown[] = [payload.customerId];
  for (const item of payload.items ?? []) named.push(item.productId, item.variantId);
  return named.filter((id): id is string => typeof id === 'string' && isTempId(id));
}
