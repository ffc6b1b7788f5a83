// The right-hand column of the billing screens: the save buttons, the invoice type with the
// buyer's GSTIN, the totals with the extra discount, and the tender. Every value and action is
// the billing controller's; the panel only lays them out.
import { memo, type ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import Divider from '@mui/material/Divider';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import PersonOutlined from '@mui/icons-material/PersonOutlined';
import StorefrontOutlined from '@mui/icons-material/StorefrontOutlined';
import { groupedAmountText as amountText } from '../../money/amountText';
import { withKeyHint } from '../../keys/keyMap';
import { keyTarget } from '../keys/keyTargets';
import { totalDiscount } from '../../money/billTotals';
import { GSTIN_LENGTH, GSTIN_TOO_SHORT, gstinProblem, gstinStateName, normalisedGstin } from '../../money/gstin';
import type { DiscountMode, PaymentModeName } from '../../money/cartLine';
import type { InvoiceType } from '../save/salePayload';
import type { BillingController } from '../controller/useBillingController';
import { upiPaymentLink } from '../../print/upiPayment';
import { UpiQr } from '../../print/UpiQr';
import { useUpiPayee } from '../../print/useUpiPayee';
import { amountDue, exchangeOnBill } from '../returns/exchange';

/** What the panel takes from the billing controller. */
export const BILL_SUMMARY_KEYS = [
  'totals', 'handleSaveSale', 'editInvoiceId', 'globalDiscount', 'setGlobalDiscount', 'globalDiscountType', 'setGlobalDiscountType',
  'cashTendered', 'setCashTendered', 'paymentModes', 'addPaymentMode', 'removePaymentMode', 'updatePaymentMode', 'cashReturn',
  'creditAmount', 'invoiceType', 'setInvoiceType', 'customerGstin', 'setCustomerGstin', 'saveLoading', 'invoiceNumber',
  'confirmPaymentMode', 'exchange', 'removeExchange',
] as const satisfies readonly (keyof BillingController)[];

export type BillSummaryPanelProps = Pick<BillingController, typeof BILL_SUMMARY_KEYS[number]>;

const PAYMENT_MODE_NAMES: readonly PaymentModeName[] = ['Paytm', 'Card', 'UPI'];
const cardSx = { borderRadius: 2, border: '1px solid', borderColor: 'divider', boxShadow: 'none', p: 2 };

function SummaryRow({ label, value, color }: { label: ReactNode; value: ReactNode; color?: string }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 1 }}>
      {typeof label === 'string' ? <Typography variant="body2" sx={{ color: 'text.secondary', fontWeight: 500 }}>{label}</Typography> : label}
      <Typography variant="body2" component="div" sx={{ fontWeight: 'bold', color: color ?? 'text.primary' }}>{value}</Typography>
    </Box>
  );
}

// The panel's parts that a scan leaves as they were (the save buttons, the invoice type, the extra
// discount) are memoised apart, so that a new line redraws only the totals and the tender.
const SaveButtons = memo(function SaveButtons(props: Pick<BillSummaryPanelProps, 'saveLoading' | 'editInvoiceId' | 'handleSaveSale'>) {
  const { saveLoading } = props;
  const saving = saveLoading !== null;
  return (
    <>
      <Button fullWidth size="large" variant="contained" color="primary" sx={{ fontWeight: 'bold' }} disabled={saving}
        startIcon={saveLoading === 'final' ? <CircularProgress size={18} color="inherit" /> : undefined}
        onClick={() => void props.handleSaveSale('final')} aria-label={saveLoading === 'final' ? 'SAVING...' : 'SAVE & PRINT'}>
        {saveLoading === 'final' ? 'SAVING...' : withKeyHint('SAVE & PRINT', 'saveAndPrint')}
      </Button>
      {!props.editInvoiceId && (
        <Button fullWidth variant="outlined" disabled={saving}
          startIcon={saveLoading === 'draft' ? <CircularProgress size={18} color="inherit" /> : undefined}
          onClick={() => void props.handleSaveSale('draft')} aria-label={saveLoading === 'draft' ? 'SAVING DRAFT...' : 'SAVE AS DRAFT'}>
          {saveLoading === 'draft' ? 'SAVING DRAFT...' : withKeyHint('SAVE AS DRAFT', 'saveDraft')}
        </Button>
      )}
    </>
  );
});

/**
 * What the GSTIN field says under it: the buyer's state once the number checks out, the fault
 * as soon as one shows (a stored customer's wrong GSTIN too), and the length while typing.
 */
function gstinFeedback(gstin: string): { wrong: boolean; text: string } {
  if (gstin === '') return { wrong: false, text: '' };
  const problem = gstinProblem(gstin);
  if (problem === null) return { wrong: false, text: `State: ${gstinStateName(gstin)} (${gstin.slice(0, 2)})` };
  return { wrong: problem !== GSTIN_TOO_SHORT, text: problem };
}

const InvoiceTypeChoice = memo(function InvoiceTypeChoice(props: Pick<BillSummaryPanelProps, 'invoiceType' | 'setInvoiceType'
  | 'customerGstin' | 'setCustomerGstin'>) {
  const { invoiceType } = props;
  const gstinCheck = gstinFeedback(props.customerGstin);
  const chooseInvoiceType = (type: InvoiceType) => {
    props.setInvoiceType(type);
    if (type === 'B2C') props.setCustomerGstin('');
  };
  return (
    <Box sx={{ bgcolor: 'background.default', borderRadius: 1.5, p: 1.5 }}>
      <Typography variant="caption" sx={{ fontWeight: 'bold', color: 'text.secondary' }}>{withKeyHint('INVOICE TYPE', 'invoiceType')}</Typography>
      <Select fullWidth size="small" value={invoiceType || 'B2C'} inputProps={{ 'aria-label': 'Invoice type' }}
        onChange={(event) => chooseInvoiceType(event.target.value as InvoiceType)}>
        <MenuItem value="B2C"><PersonOutlined fontSize="small" /> Retail Invoice (B2C)</MenuItem>
        <MenuItem value="B2B"><StorefrontOutlined fontSize="small" color="primary" /> Tax Invoice (B2B)</MenuItem>
      </Select>
      <Collapse in={invoiceType === 'B2B'} unmountOnExit>
        <TextField fullWidth size="small" sx={{ mt: 1.5 }} label="Customer GSTIN (15 Digits)" value={props.customerGstin}
          error={gstinCheck.wrong} helperText={gstinCheck.text}
          slotProps={{ htmlInput: keyTarget('gstin'), formHelperText: { role: 'status' } }}
          onChange={(event) => props.setCustomerGstin(normalisedGstin(event.target.value).slice(0, GSTIN_LENGTH))} />
      </Collapse>
    </Box>
  );
});

const ExtraDiscount = memo(function ExtraDiscount(props: Pick<BillSummaryPanelProps, 'globalDiscount' | 'setGlobalDiscount'
  | 'globalDiscountType' | 'setGlobalDiscountType'>) {
  return (
    <SummaryRow
      label={<Typography variant="body2" sx={{ fontWeight: 'bold', color: 'primary.main' }}>Extra Discount</Typography>}
      value={(
        <Box sx={{ display: 'flex', gap: 0.5 }}>
          <TextField type="number" size="small" sx={{ width: 80 }} value={props.globalDiscount}
            slotProps={{ htmlInput: { 'aria-label': 'Extra Discount' } }}
            onChange={(event) => props.setGlobalDiscount(event.target.value)} />
          <Select size="small" value={props.globalDiscountType} inputProps={{ 'aria-label': 'Extra discount type' }}
            onChange={(event) => props.setGlobalDiscountType(event.target.value as DiscountMode)}>
            <MenuItem value="amount">₹</MenuItem>
            <MenuItem value="percent">%</MenuItem>
          </Select>
        </Box>
      )}
    />
  );
});

/** An exchange's credit against the bill, and what is left to pay or to refund. */
function ExchangeCredit({ exchange, net, removeExchange }: Pick<BillSummaryPanelProps, 'exchange' | 'removeExchange'> & { net: number }) {
  const difference = exchangeOnBill(exchange, net);
  if (!exchange || !difference) return null;
  const creditNote = exchange.saved ? ` (${exchange.saved.creditNote.creditNoteNumber} saved)` : '';
  return (
    <Box data-testid="exchange-credit" sx={{ bgcolor: 'background.default', borderRadius: 1.5, p: 1.5, display: 'flex', flexDirection: 'column', gap: 0.5 }}>
      <SummaryRow label={`EXCHANGE: return of ${exchange.sale.invoiceNumber}${creditNote}`} value={`- ₹ ${amountText(difference.credit)}`} color="error.main" />
      {difference.toRefund > 0
        ? <SummaryRow label="TO REFUND" value={`₹ ${amountText(difference.toRefund)}`} />
        : <SummaryRow label="TO PAY" value={`₹ ${amountText(difference.toPay)}`} />}
      {!exchange.saved && <Button size="small" color="error" sx={{ alignSelf: 'flex-start' }} onClick={removeExchange}>Remove Exchange</Button>}
    </Box>
  );
}

/** The bill's UPI payment QR beside the total, for the customer to scan before the bill prints. */
const BillUpiQr = memo(function BillUpiQr({ net, invoiceNumber }: { net: number; invoiceNumber: string }) {
  const payee = useUpiPayee();
  const link = upiPaymentLink(payee, net, invoiceNumber);
  return link ? <UpiQr link={link} size="132px" /> : null;
});

export function BillSummaryPanel(props: BillSummaryPanelProps) {
  const { totals, paymentModes } = props;

  return (
    <Stack spacing={2}>
      <Card sx={cardSx}>
        <Stack spacing={1.5}>
          <SaveButtons saveLoading={props.saveLoading} editInvoiceId={props.editInvoiceId} handleSaveSale={props.handleSaveSale} />
          <Divider />
          <InvoiceTypeChoice invoiceType={props.invoiceType} setInvoiceType={props.setInvoiceType}
            customerGstin={props.customerGstin} setCustomerGstin={props.setCustomerGstin} />
          <SummaryRow label="TOTAL MRP" value={`₹ ${amountText(totals.mrp)}`} />
          <SummaryRow label="GROSS VALUE" value={`₹ ${amountText(totals.gross)}`} />
          <ExtraDiscount globalDiscount={props.globalDiscount} setGlobalDiscount={props.setGlobalDiscount}
            globalDiscountType={props.globalDiscountType} setGlobalDiscountType={props.setGlobalDiscountType} />
          <SummaryRow label="TOTAL DISCOUNT" value={`- ₹ ${amountText(totalDiscount(totals))}`} color="error.main" />
          <SummaryRow label="INCLUDED GST" value={`₹ ${amountText(totals.tax)}`} color="text.secondary" />
          <Divider />
          <Typography variant="h5" sx={{ fontWeight: 900, textAlign: 'right', color: 'secondary.main' }}>
            NET: ₹ {amountText(totals.net)}
          </Typography>
          <ExchangeCredit exchange={props.exchange} net={totals.net} removeExchange={props.removeExchange} />
          <BillUpiQr net={amountDue(props.exchange, totals.net)} invoiceNumber={String(props.invoiceNumber ?? '')} />
        </Stack>
      </Card>

      <Card sx={cardSx}>
        <Stack spacing={1.5}>
          <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
            <Typography sx={{ fontWeight: 'bold', color: 'primary.dark' }}>Tender</Typography>
            <Button size="small" variant="contained" color="secondary" sx={{ textTransform: 'none' }} onClick={props.addPaymentMode} aria-label="+ Payment Mode">
              {withKeyHint('+ Payment Mode', 'addPaymentMode')}
            </Button>
          </Box>
          <Divider sx={{ borderStyle: 'dashed' }} />
          <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 1 }}>
            <TextField size="small" label="Cash" value="Cash" slotProps={{ htmlInput: { readOnly: true } }} />
            <TextField size="small" type="number" label="Amount" value={props.cashTendered}
              slotProps={{ htmlInput: keyTarget('cashAmount') }}
              onChange={(event) => props.setCashTendered(event.target.value)} />
          </Box>
          {paymentModes.map((entry, index) => (
            <Box key={entry.id} sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 1 }}>
              <Box>
                <TextField select fullWidth size="small" label="Payment Mode" value={entry.mode}
                  onChange={(event) => props.updatePaymentMode(entry.id, 'mode', event.target.value)}>
                  {PAYMENT_MODE_NAMES.map((name) => <MenuItem key={name} value={name}>{name}</MenuItem>)}
                </TextField>
                <Button size="small" color="error" onClick={() => props.removePaymentMode(entry.id)}>Remove</Button>
                {entry.mode === 'UPI' && Number(entry.amount) > 0 && (entry.confirmed
                  ? <Typography component="span" variant="caption" sx={{ color: 'success.main', fontWeight: 'bold' }}>UPI confirmed</Typography>
                  : <Button size="small" color="warning" onClick={() => props.confirmPaymentMode(entry.id)}>Pending: Confirm</Button>)}
              </Box>
              <TextField size="small" type="number" label="Amount" value={entry.amount}
                slotProps={{ htmlInput: keyTarget(`paymentAmount-${index}`) }}
                onChange={(event) => props.updatePaymentMode(entry.id, 'amount', event.target.value)} />
            </Box>
          ))}
          <Divider />
          <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 1 }}>
            <TextField size="small" label="Cash Return" value={props.cashReturn}
              slotProps={{ htmlInput: { readOnly: true, style: { fontWeight: 'bold', color: '#dc2626' } } }} />
            <TextField size="small" label="Credit Amount" value={props.creditAmount}
              slotProps={{ htmlInput: { readOnly: true, style: { fontWeight: 'bold', color: '#059669' } } }} />
          </Box>
        </Stack>
      </Card>
    </Stack>
  );
}
