// The bill a "Test print" prints: a line in Hindi and a rupee amount, so the printout shows at
// once whether the printer needs image mode.
import type { PrintableBill } from './printDocument';

export function sampleReceiptBill(today: Date): PrintableBill {
  return {
    invoiceNumber: 'TEST-PRINT',
    invoiceType: 'B2C',
    customerName: 'Test Print',
    date: today.toLocaleDateString('en-IN'),
    items: [
      { name: 'Sample item', qty: 1, rate: 118, taxRate: 18, unit: 'PCS' },
      { name: 'नमूना वस्तु', qty: 2, rate: 50, taxRate: 5, unit: 'PCS' },
    ],
    totals: { itemNetSum: 218, extraDisc: 0, net: 218 },
    tender: { cashTendered: '', paymentModes: [], cashReturn: '0.00', creditAmount: '0.00' },
  };
}
