// The four blocks every A4 invoice is made of (header, bill-to, item table, footer) and the
// HSN-wise tax summary of the detailed invoice. Table cells print in the print face; the text
// lines around them in the interface's typeface.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { DASH, discountPercentNote, placeOfSupplyText, positiveAmountText, ratePercentText, taxHeadRows, taxRateNote } from './printCells';
import { againstInvoiceText, type PrintDocument } from './printDocument';
import { InvoiceBarcode } from './InvoiceBarcode';
import type { PrintItem } from './printItem';
import type { HsnSummaryRow } from './taxSummary';
import { moneyText, numberText } from './printNumbers';
import { bodyTextSize, DuplicateMark, interfaceText, keptLineBreaks, printTypeface } from './printStyles';
import { UpiQr } from './UpiQr';

/** The named styles the A4 blocks share; a layout puts them on its outermost element. */
export const a4Styles = {
  width: '100%',
  color: 'black',
  backgroundColor: 'white',
  fontFamily: printTypeface,
  '& .a4-grid': { width: '100%', borderCollapse: 'collapse' },
  '& .a4-grid th, & .a4-grid td': { border: '1px solid #222', padding: '6px 8px', verticalAlign: 'top', textAlign: 'left' },
  '& .a4-grid th': { fontWeight: 'bold', textAlign: 'center' },
  '& .a4-grid .start': { textAlign: 'left' },
  '& .a4-grid .end': { textAlign: 'right' },
  '& .a4-muted': { color: '#555', fontSize: '0.92em' },
  '& .a4-section-title': { fontWeight: 700, textTransform: 'uppercase', fontSize: '0.85em', backgroundColor: '#f3f3f3' },
  '& .a4-total': { fontWeight: 700, backgroundColor: '#f3f3f3' },
} as const;

function Muted({ children, sx }: { children: ReactNode; sx?: object }) {
  return <Box className="a4-muted" sx={sx}>{children}</Box>;
}

export function A4Header({ document, title }: { document: PrintDocument; title: string }) {
  const { seller, meta } = document;
  return (
    <Box sx={{ ...interfaceText, display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start', gap: '16px', mb: '8px' }}>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '16px' }}>
        {seller.logoUrl && <Box component="img" src={seller.logoUrl} alt="" sx={{ maxWidth: '72px', maxHeight: '72px', objectFit: 'contain' }} />}
        <div>
          <Box sx={{ fontWeight: 900, fontSize: '1.35em' }}>{seller.name}</Box>
          {seller.address && <Muted sx={keptLineBreaks}>{seller.address}</Muted>}
          {seller.phone && <Muted>Mobile: {seller.phone}</Muted>}
          {seller.gstin && <Muted sx={{ fontWeight: 700 }}>GSTIN: {seller.gstin}</Muted>}
        </div>
      </Box>
      <Box sx={{ textAlign: 'right' }}>
        <Box sx={{ fontWeight: 900, fontSize: '1.5em', letterSpacing: '1px' }}>{title}</Box>
        {meta.againstInvoice && <Box data-testid="against-invoice" sx={{ fontWeight: 700 }}>{againstInvoiceText(meta.againstInvoice)}</Box>}
        <Box sx={{ mt: '4px' }}><InvoiceBarcode text={meta.invoiceNumber} height="10mm" moduleWidth="0.3mm" /></Box>
        <Box sx={{ display: 'inline-block', mt: '4px', border: '1px solid #222', py: '4px', px: '8px', fontSize: '0.85em', fontWeight: 700 }}>
          {meta.copyLabel}
        </Box>
        {meta.duplicate && <div><DuplicateMark /></div>}
      </Box>
    </Box>
  );
}

function Detail({ label, value }: { label: string; value: string }) {
  return (
    <>
      <Box sx={{ fontWeight: 700, fontSize: bodyTextSize }}>{label}</Box>
      <Box sx={{ fontSize: bodyTextSize }}>{value}</Box>
    </>
  );
}

/** `withSupply`: a tax invoice names the state of supply that decided its tax heads. */
export function BillToBlock({ document, withSupply }: { document: PrintDocument; withSupply: boolean }) {
  const { buyer, meta } = document;
  const supply = withSupply && meta.isB2B ? placeOfSupplyText(meta.placeOfSupply) : null;
  return (
    <Box component="table" className="a4-grid" sx={{ mb: '8px' }}>
      <tbody>
        <tr>
          <th className="a4-section-title" style={{ width: '55%' }}>Bill To</th>
          <th className="a4-section-title" style={{ width: '45%' }}>Invoice Details</th>
        </tr>
        <tr>
          <Box component="td" sx={interfaceText}>
            <Box sx={{ fontWeight: 800, textTransform: 'uppercase', fontSize: bodyTextSize }}>{buyer.name}</Box>
            {buyer.address && <Muted sx={keptLineBreaks}>{buyer.address}</Muted>}
            {/* Shown on retail bills too: a buyer who gave a GSTIN sees it on the invoice. */}
            {buyer.gstin && <Muted>GSTIN: {buyer.gstin}</Muted>}
            <Muted>Mobile: {buyer.phone}</Muted>
          </Box>
          <Box component="td" sx={interfaceText}>
            <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '4px' }}>
              <Detail label="Invoice No." value={meta.invoiceNumber} />
              <Detail label="Invoice Date" value={meta.date} />
              <Detail label="Due Date" value={meta.dueDate || meta.date} />
            </Box>
            {supply && <Box sx={{ mt: '4px', fontWeight: 700 }}>{supply}</Box>}
            {buyer.shipToAddress && (
              <Box sx={{ mt: '8px' }}>
                <Box sx={{ fontWeight: 700, fontSize: '0.85em' }}>Shipping Address</Box>
                <Muted>{buyer.shipToAddress}</Muted>
              </Box>
            )}
          </Box>
        </tr>
      </tbody>
    </Box>
  );
}

/** A figure above a small muted note, such as a discount over its percentage. */
function Figure({ value, note }: { value: string; note: string | null }) {
  return (
    <>
      {value}
      {note && <Muted>{note}</Muted>}
    </>
  );
}

interface ItemColumn {
  header: string;
  cell: (item: PrintItem) => ReactNode;
  align: 'start' | 'end';
  /** Only on layouts that itemise tax; a bill of supply has no HSN and no tax. */
  taxColumn?: boolean;
}

const itemColumns: ItemColumn[] = [
  { header: 'S.No.', cell: (item) => item.sno, align: 'start' },
  {
    header: 'Items',
    align: 'start',
    cell: (item) => (
      <Box sx={interfaceText}>
        <Box sx={{ fontWeight: 700, fontSize: bodyTextSize }}>{item.name}</Box>
        {item.description && <Muted>{item.description}</Muted>}
      </Box>
    ),
  },
  { header: 'HSN', cell: (item) => item.hsn || DASH, align: 'start', taxColumn: true },
  { header: 'Qty.', cell: (item) => item.qtyLabel, align: 'start' },
  { header: 'Rate', cell: (item) => numberText(item.rate), align: 'end' },
  { header: 'Disc.', cell: (item) => <Figure value={positiveAmountText(item.discountAmt)} note={discountPercentNote(item.discountPct)} />, align: 'end' },
  // A return's tax is negative and prints as a dash; its rate still shows.
  { header: 'Tax', cell: (item) => <Figure value={positiveAmountText(item.taxAmt)} note={taxRateNote(item.taxRate)} />, align: 'end', taxColumn: true },
  { header: 'Amount', cell: (item) => numberText(item.amount), align: 'end' },
];

export function A4ItemTable({ document, withTax }: { document: PrintDocument; withTax: boolean }) {
  const columns = itemColumns.filter((column) => withTax || !column.taxColumn);
  const { totals } = document;
  const totalFigures = withTax ? [totals.totalDiscount, totals.totalTax, totals.netTotal] : [totals.totalDiscount, totals.netTotal];
  return (
    <table className="a4-grid">
      <thead>
        <tr className="a4-section-title">
          {columns.map((column) => (
            <th key={column.header} className={column.header === 'Items' ? 'start' : undefined}>{column.header}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {document.items.map((item) => (
          <tr key={item.sno}>
            {columns.map((column) => (
              <td key={column.header} className={column.align}>{column.cell(item)}</td>
            ))}
          </tr>
        ))}
        <tr className="a4-total">
          <td colSpan={columns.length - totalFigures.length} className="end">TOTAL</td>
          {totalFigures.map((figure, index) => (
            <td key={index} className="end">{moneyText(figure)}</td>
          ))}
        </tr>
      </tbody>
    </table>
  );
}

interface SummaryColumn {
  header: string;
  cell: (row: HsnSummaryRow) => string;
  /** The total row's cell; empty under a rate. */
  total: (totals: PrintDocument['totals']) => string;
}

const rateText = (rate: number) => (rate === 0 ? DASH : ratePercentText(rate));
const noTotal = () => '';

/** Within the state each row shows CGST and SGST at half the rate; across a border IGST. */
function summaryColumns(interState: boolean): SummaryColumn[] {
  const heads: SummaryColumn[] = interState
    ? [
        { header: 'IGST Rate', cell: (row) => rateText(row.igstRate), total: noTotal },
        { header: 'IGST Amount', cell: (row) => moneyText(row.igstAmt), total: (totals) => moneyText(totals.totalIgst) },
      ]
    : [
        { header: 'CGST Rate', cell: (row) => rateText(row.cgstRate), total: noTotal },
        { header: 'CGST Amount', cell: (row) => moneyText(row.cgstAmt), total: (totals) => moneyText(totals.totalCgst) },
        { header: 'SGST Rate', cell: (row) => rateText(row.sgstRate), total: noTotal },
        { header: 'SGST Amount', cell: (row) => moneyText(row.sgstAmt), total: (totals) => moneyText(totals.totalSgst) },
      ];
  return [
    { header: 'Taxable Value', cell: (row) => moneyText(row.taxableValue), total: (totals) => moneyText(totals.totalTaxable) },
    ...heads,
    { header: 'Total Tax Amount', cell: (row) => moneyText(row.totalTax), total: (totals) => moneyText(totals.totalTax) },
  ];
}

export function HsnTaxSummary({ document }: { document: PrintDocument }) {
  const { hsnTaxSummary, totals } = document;
  const columns = summaryColumns(document.meta.interState);
  return (
    <Box sx={{ mt: '8px' }}>
      <Box sx={{ ...interfaceText, fontWeight: 800, fontSize: bodyTextSize, mb: '4px' }}>Tax Summary</Box>
      {hsnTaxSummary.length > 0 && (
        <Box component="table" className="a4-grid" sx={{ mt: '8px' }}>
          <thead>
            <tr className="a4-section-title">
              <th>HSN/SAC</th>
              {columns.map((column) => <th key={column.header}>{column.header}</th>)}
            </tr>
          </thead>
          <tbody>
            {hsnTaxSummary.map((row) => (
              <tr key={`${row.hsn}@${row.taxRate}`}>
                <td>{row.hsn}</td>
                {columns.map((column) => <td key={column.header} className="end">{column.cell(row)}</td>)}
              </tr>
            ))}
            <tr className="a4-total">
              <td>Total</td>
              {columns.map((column) => <td key={column.header} className="end">{column.total(totals)}</td>)}
            </tr>
          </tbody>
        </Box>
      )}
    </Box>
  );
}

function Heading({ children }: { children: ReactNode }) {
  return <Box sx={{ fontWeight: 700, fontSize: '0.9em' }}>{children}</Box>;
}

function AmountRow({ label, value, strong }: { label: string; value: string; strong?: boolean }) {
  const weight = strong ? { fontWeight: 800 } : undefined;
  return (
    <tr>
      <td style={weight}>{label}</td>
      <td className="end" style={weight}>{value}</td>
    </tr>
  );
}

export function A4Footer({ document, withTaxRows }: { document: PrintDocument; withTaxRows: boolean }) {
  const { totals, meta } = document;
  return (
    <Box sx={{ display: 'flex', gap: '16px', mt: '12px', pt: '4px' }}>
      <Box sx={{ ...interfaceText, flex: 1, pr: '8px' }}>
        {document.notes && (
          <Box sx={{ mb: '8px' }}>
            <Heading>Notes</Heading>
            <Muted>{document.notes}</Muted>
          </Box>
        )}
        <Heading>Terms and Conditions</Heading>
        <Muted sx={keptLineBreaks}>{document.terms}</Muted>
        {meta.upiLink && <Box sx={{ mt: '8px', display: 'inline-block' }}><UpiQr link={meta.upiLink} size="28mm" /></Box>}
      </Box>
      <Box sx={{ width: '280px', flexShrink: 0 }}>
        <table className="a4-grid">
          <tbody>
            <AmountRow label="Taxable Amount" value={moneyText(totals.totalTaxable)} />
            {withTaxRows && taxHeadRows(document).map((row) => <AmountRow key={row.label} label={row.label} value={moneyText(row.amount)} />)}
            <AmountRow label="Total Amount" value={moneyText(totals.netTotal)} strong />
            <AmountRow label="Received Amount" value={moneyText(totals.receivedAmount)} />
            {meta.showAmountInWords && (
              <tr>
                <Box component="td" colSpan={2} sx={interfaceText}>
                  <Box sx={{ fontWeight: 700, fontSize: '0.85em' }}>Total Amount (in words)</Box>
                  <Muted>{totals.amountInWords}</Muted>
                </Box>
              </tr>
            )}
          </tbody>
        </table>
      </Box>
    </Box>
  );
}
