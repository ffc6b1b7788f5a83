// A final walk-in sale paid in cash, as the billing screen would send it, for tests.
import { billTotals } from '../../money/billTotals';
import type { CartLine } from '../../money/cartLine';
import { buildSalePayload, type SalePayload } from './salePayload';

export function cashSalePayload(cart: CartLine[]): SalePayload {
  const totals = billTotals(cart, 'amount', '', 'amount');
  return buildSalePayload({
    invoiceNumber: '', customerId: null, customerName: '', customerPhone: '', customerGstin: '', invoiceType: 'B2C', cart, totals,
    tableDiscountMode: 'amount', globalDiscount: '', globalDiscountType: 'amount', cashTendered: String(totals.net), paymentModes: [], status: 'final',
  });
}
