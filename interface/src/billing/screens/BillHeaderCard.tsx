// The top of a bill: who is buying, the bill number and the date.
import Autocomplete from '@mui/material/Autocomplete';
import Card from '@mui/material/Card';
import TextField from '@mui/material/TextField';
import type { CustomerRecord } from '../save/salePayload';
import type { BillingController } from '../controller/useBillingController';
import { focusKeyTarget, keyTarget } from '../keys/keyTargets';

/** What the card takes from the billing controller. */
export const BILL_HEADER_KEYS = [
  'customerNameInput', 'setCustomerNameInput', 'customerOptions', 'isCustomerSearching', 'handleCustomerSelect', 'mobileNo',
  'handleMobileNoChange', 'invoiceNumber', 'setInvoiceNumber', 'billingDate',
] as const satisfies readonly (keyof BillingController)[];

export type BillHeaderCardProps = Pick<BillingController, typeof BILL_HEADER_KEYS[number]>;

function customerLabel(option: CustomerRecord | string): string {
  return typeof option === 'string' ? option : `${option.name ?? ''} (${option.phone ?? ''})`;
}

export function BillHeaderCard(props: BillHeaderCardProps) {
  return (
    <Card sx={{
      p: 2, border: '1px solid #cbd5e1', boxShadow: 'none', display: 'grid', gap: 2,
      gridTemplateColumns: { xs: '1fr', sm: '2fr 1fr 1fr 1fr' },
    }}>
      <Autocomplete<CustomerRecord, false, false, true>
        freeSolo
        options={props.customerOptions}
        // The controller's search already chose these; filtering again would hide phone matches.
        filterOptions={(options) => options}
        // The first match is lit, so Enter picks it; Tab keeps a new name as typed.
        autoHighlight
        getOptionLabel={customerLabel}
        loading={props.isCustomerSearching}
        inputValue={props.customerNameInput}
        onInputChange={(_event, text, reason) => {
          if (reason === 'input' || reason === 'clear') props.setCustomerNameInput(text);
        }}
        onChange={(_event, choice) => {
          props.handleCustomerSelect(choice ?? null);
          if (choice && typeof choice !== 'string') focusKeyTarget('barcode');
        }}
        renderInput={(params) => (
          <TextField {...params} size="small" label="Customer Name" placeholder="Search Name or Phone..."
            slotProps={{ ...params.slotProps, htmlInput: { ...params.slotProps.htmlInput, ...keyTarget('customerName') } }} />
        )}
      />
      <TextField size="small" label="Mobile No" value={props.mobileNo} onChange={props.handleMobileNoChange}
        slotProps={{ htmlInput: keyTarget('mobileNumber') }} />
      <TextField size="small" label="Bill No" value={props.invoiceNumber} onChange={(event) => props.setInvoiceNumber(event.target.value)} />
      {/* A GST invoice is dated the day of supply: the bill's date is today's, never typed. */}
      <TextField size="small" type="date" label="Date" value={props.billingDate}
        slotProps={{ inputLabel: { shrink: true }, htmlInput: { readOnly: true, 'aria-readonly': true } }} />
    </Card>
  );
}
