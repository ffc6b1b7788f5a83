// The receipt for 58 mm and 80 mm roll printers: one narrow column, read top to bottom at the
// counter. Sizes are relative to the paper's base size so both rolls print the same receipt.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { paymentRows, placeOfSupplyText, positiveAmountText, ratePercentText, reversalText } from './printCells';
import type { PrintDocument } from './printDocument';
import { moneyText, numberText, quantityText } from './printNumbers';
import { bodyTextSize, interfaceText, keptLineBreaks, printTypeface } from './printStyles';
import { receiptPaperSizes, type ReceiptPaper } from './receiptPaper';

const tableCells = { border: '1px solid black', padding: '4px', textAlign: 'center' } as const;
const headerCells = { fontWeight: 'bold', backgroundColor: '#f5f5f5' } as const;

const receiptStyles = {
  color: 'black',
  backgroundColor: 'white',
  fontFamily: printTypeface,
  '& .receipt-table': { width: '100%', borderCollapse: 'collapse', marginBottom: '5px', fontFamily: printTypeface },
  '& .receipt-table th, & .receipt-table td': tableCells,
  '& .receipt-table th': headerCells,
  '& .receipt-table td': { verticalAlign: 'top' },
  '& .receipt-table td.item': { textAlign: 'left' },
  '& .tax-table': { width: '100%', borderCollapse: 'collapse', fontSize: '0.9em', marginTop: '5px', fontFamily: printTypeface },
  '& .tax-table th, & .tax-table td': { border: '1px solid #555', padding: '4px', textAlign: 'right' },
  '& .tax-table th': { ...headerCells, textAlign: 'center' },
  '& .tax-table td.rate': { textAlign: 'center' },
} as const;

function DashedRule() {
  return <Box component="hr" sx={{ border: 'none', borderTop: '1px dashed black', my: '4px' }} />;
}

function DoubleRule() {
  return <Box component="hr" sx={{ border: 'none', borderTop: '3px double black', mt: '12px', mb: '8px' }} />;
}

/** A label at the left edge and its value at the right. */
function Row({ label, value, sx }: { label: ReactNode; value: ReactNode; sx?: object }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', px: '8px', ...sx }}>
      <span>{label}</span>
      <span>{value}</span>
    </Box>
  );
}

function ShopHeader({ document }: { document: PrintDocument }) {
  const { seller, meta } = document;
  return (
    <Box sx={{ ...interfaceText, textAlign: 'center', mb: '8px' }}>
      {seller.logoUrl && (
        <Box component="img" src={seller.logoUrl} alt="" sx={{ display: 'block', mx: 'auto', mb: '8px', maxWidth: '60%', maxHeight: '60px', objectFit: 'contain' }} />
      )}
      <Box sx={{ fontWeight: 900, fontSize: '1.2em', textTransform: 'uppercase' }}>{seller.name}</Box>
      {seller.address && <Box sx={{ fontSize: '0.9em', ...keptLineBreaks }}>{seller.address}</Box>}
      {seller.phone && <Box sx={{ fontSize: '0.9em' }}>Ph: {seller.phone}</Box>}
      {seller.gstin && <Box sx={{ fontSize: '0.9em', fontWeight: 'bold' }}>GSTIN : {seller.gstin}</Box>}
      <Box sx={{ fontWeight: 'bold', fontSize: '1.1em', textTransform: 'uppercase', mt: '8px' }}>{meta.docTitle}</Box>
    </Box>
  );
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <b>{label}</b> {children}
    </div>
  );
}

function CustomerAndInvoice({ document }: { document: PrintDocument }) {
  const { buyer, meta } = document;
  // A tax invoice names the state of supply that decided its tax heads.
  const supply = meta.isB2B ? placeOfSupplyText(meta.placeOfSupply) : null;
  return (
    <Box sx={{ fontSize: '0.9em', fontFamily: printTypeface }}>
      <Box sx={{ display: 'flex' }}>
        <Box sx={{ width: '55%' }}>
          <Labelled label="To:">{buyer.name}</Labelled>
          <Labelled label="Ph:">{buyer.phone}</Labelled>
          {/* A retail bill never carries the buyer's GSTIN, even when one was typed. */}
          {meta.isB2B && buyer.gstin && <Labelled label="GSTIN:">{buyer.gstin}</Labelled>}
        </Box>
        <Box sx={{ width: '45%', pl: '8px', textAlign: 'right' }}>
          <Labelled label="Inv:">{meta.invoiceNumber}</Labelled>
          <Labelled label="Date:">{meta.date}</Labelled>
        </Box>
      </Box>
      {supply && <div>{supply}</div>}
    </Box>
  );
}

function ItemTable({ items }: { items: PrintDocument['items'] }) {
  return (
    <table className="receipt-table">
      <thead>
        <tr>
          <th style={{ width: '37%' }}>ITEM</th>
          <th style={{ width: '10%' }}>QTY</th>
          <th style={{ width: '18%' }}>RATE</th>
          <th style={{ width: '15%' }}>DISC</th>
          <th style={{ width: '20%' }}>TOTAL</th>
        </tr>
      </thead>
      <tbody>
        {items.map((item) => (
          <tr key={item.sno}>
            <td className="item">
              {item.name}
              {item.description && <Box sx={{ fontSize: '0.85em', color: '#555' }}>{item.description}</Box>}
            </td>
            <td>{quantityText(item.qty)}</td>
            <td>{numberText(item.rate)}</td>
            <td>{positiveAmountText(item.discountAmt)}</td>
            <td>{numberText(item.amount)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function GstSummary({ taxGroups, interState }: { taxGroups: PrintDocument['taxGroups']; interState: boolean }) {
  const heads = interState ? ['IGST'] : ['CGST', 'SGST'];
  return (
    <Box sx={{ my: '8px' }}>
      <Box sx={{ ...interfaceText, fontSize: '0.85em', textAlign: 'center', mb: '4px' }}>GST SUMMARY (Included in Net Price)</Box>
      <table className="tax-table">
        <thead>
          <tr>
            <th>GST%</th>
            <th>Taxable</th>
            {heads.map((head) => <th key={head}>{head}</th>)}
            <th>Total</th>
          </tr>
        </thead>
        <tbody>
          {taxGroups.map((group) => (
            <tr key={group.rate}>
              <td className="rate">{ratePercentText(group.rate)}</td>
              <td>{numberText(group.taxable)}</td>
              {interState ? (
                <td>{numberText(group.igst)}</td>
              ) : (
                <>
                  <td>{numberText(group.cgst)}</td>
                  <td>{numberText(group.sgst)}</td>
                </>
              )}
              <td>{numberText(group.totalTax)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </Box>
  );
}

function Payments({ tender }: { tender: PrintDocument['tender'] }) {
  return (
    <Box sx={{ fontSize: '0.9em', fontFamily: printTypeface, mt: '8px' }}>
      {paymentRows(tender).map((row, index) => (
        <Row
          key={index}
          label={row.label}
          value={row.value}
          sx={row.emphasis ? { fontWeight: 'bold', color: row.emphasis === 'due' ? 'red' : undefined } : undefined}
        />
      ))}
    </Box>
  );
}

export interface ThermalReceiptProps {
  document: PrintDocument | null;
  paper: ReceiptPaper;
}

export function ThermalReceipt({ document, paper }: ThermalReceiptProps) {
  if (!document) return null;
  const { meta, seller, totals, taxGroups } = document;
  const reversal = reversalText(totals.missingAdjustment);
  const rowText = { ...interfaceText, fontSize: '0.9em' };
  return (
    <Box sx={{ ...receiptStyles, fontSize: receiptPaperSizes[paper].baseTextSize }}>
      <ShopHeader document={document} />
      <DashedRule />
      <CustomerAndInvoice document={document} />
      <DashedRule />
      <ItemTable items={document.items} />
      <Row label="Subtotal:" value={moneyText(totals.subtotal)} sx={{ ...rowText, mt: '8px' }} />
      {reversal && <Row label="Prior Bill Disc. Reversal:" value={reversal} sx={rowText} />}
      {totals.extraDisc > 0 && <Row label="Additional Discount:" value={`- ${moneyText(totals.extraDisc)}`} sx={rowText} />}
      <DashedRule />
      <Row
        label={<Box component="span" sx={{ fontWeight: 'bold', fontSize: bodyTextSize }}>Total Qty: {quantityText(totals.totalQty)}</Box>}
        value={<Box component="span" sx={{ fontWeight: 900, fontSize: '1.2em' }}>Net Payable: {moneyText(totals.netTotal)}</Box>}
        sx={{ ...interfaceText, alignItems: 'center', mt: '8px' }}
      />
      <DashedRule />
      {meta.showTaxTable && taxGroups.length > 0 && <GstSummary taxGroups={taxGroups} interState={meta.interState} />}
      {meta.showTaxTable && <DashedRule />}
      <Payments tender={document.tender} />
      <DashedRule />
      <Box sx={{ ...interfaceText, mt: '8px', px: '8px', textAlign: 'left', fontSize: '0.8em', ...keptLineBreaks }}>{document.terms}</Box>
      <DoubleRule />
      <Box sx={{ ...interfaceText, textAlign: 'center', mb: '16px' }}>
        <Box sx={{ fontWeight: 'bold', fontSize: '0.95em' }}>Thank you for shopping with {seller.name}!</Box>
        <Box sx={{ fontSize: '0.85em', color: '#333' }}>Visit Again</Box>
      </Box>
    </Box>
  );
}
