// The three A4 invoices: the standard GST tax invoice, the bill of supply for exempt or
// composition supplies (no HSN, no tax), and the detailed GST invoice with its HSN-wise summary.
import Box from '@mui/material/Box';
import { A4Footer, A4Header, A4ItemTable, BillToBlock, HsnTaxSummary, a4Styles } from './a4Blocks';
import { EInvoiceBlock } from './EInvoiceBlock';
import { billOfSupplyTitle } from './printCells';
import type { PrintDocument } from './printDocument';

export interface A4InvoiceProps {
  document: PrintDocument | null;
}

interface LayoutOptions {
  title: string;
  withTax: boolean;
  withHsnSummary: boolean;
}

function A4Invoice({ document, title, withTax, withHsnSummary }: LayoutOptions & { document: PrintDocument }) {
  return (
    <Box sx={a4Styles}>
      <A4Header document={document} title={title} />
      {document.eInvoice && <EInvoiceBlock details={document.eInvoice} qrSize="40mm" stacked={false} />}
      <BillToBlock document={document} withSupply={withTax} />
      <A4ItemTable document={document} withTax={withTax} />
      {withHsnSummary && <HsnTaxSummary document={document} />}
      <A4Footer document={document} withTaxRows={withTax} />
    </Box>
  );
}

export function StandardGstInvoice({ document }: A4InvoiceProps) {
  if (!document) return null;
  return <A4Invoice document={document} title={document.meta.docTitle} withTax withHsnSummary={false} />;
}

export function BillOfSupply({ document }: A4InvoiceProps) {
  if (!document) return null;
  const title = document.meta.againstInvoice ? document.meta.docTitle : billOfSupplyTitle(document.meta.isReturnDoc);
  return <A4Invoice document={document} title={title} withTax={false} withHsnSummary={false} />;
}

export function DetailedGstInvoice({ document }: A4InvoiceProps) {
  if (!document) return null;
  return <A4Invoice document={document} title={document.meta.docTitle} withTax withHsnSummary />;
}
