// The receipt for 58 mm and 80 mm roll printers: one narrow column, read top to bottom at the
// counter. Sizes are relative to the paper's base size so both rolls print the same receipt.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { paymentRows, placeOfSupplyText, positiveAmountText, ratePercentText, reversalText } from './printCells';
import { EInvoiceBlock } from './EInvoiceBlock';
import { againstInvoiceText, type PrintDocument } from './printDocument';
import { InvoiceBarcode } from './InvoiceBarcode';
import { moneyText, numberText, quantityText } from './printNumbers';
import { bodyTextSize, DuplicateMark, interfaceText, keptLineBreaks, printTypeface } from './printStyles';
import { receiptPaperSizes, type ReceiptPaper } from './receiptPaper';
import { UpiQr } from './UpiQr';

const headerLook = { fontWeight: 'bold', backgroundColor: '#f5f5f5' } as const;
// Figures never break inside; the pieces of a line wrap onto the next line instead, so every
// block fits the narrow roll for amounts up to 99,99,999.99 and quantities up to 9,999.999.
const figure = { whiteSpace: 'nowrap' } as const;
const wrappingLine = { display: 'flex', flexWrap: 'wrap', columnGap: '8px', justifyContent: 'space-between' } as const;

const receiptStyles = {
  color: 'black',
  backgroundColor: 'white',
  fontFamily: printTypeface,
  overflowWrap: 'anywhere',
  '& .receipt-items': { borderTop: '1px solid black', borderBottom: '1px solid black', mb: '5px', fontFamily: printTypeface },
  '& .receipt-items .heading': { ...wrappingLine, ...headerLook, p: '4px', borderBottom: '1px solid black' },
  '& .receipt-items .item': { p: '4px' },
  '& .receipt-items .item + .item': { borderTop: '1px dotted black' },
  '& .receipt-items .figures': wrappingLine,
  '& .receipt-items .total': { ...figure, ml: 'auto', fontWeight: 'bold' },
  '& .tax-summary': { fontSize: '0.9em', mt: '5px', fontFamily: printTypeface, borderTop: '1px solid #555' },
  '& .tax-summary .group': { ...wrappingLine, justifyContent: 'flex-start', p: '2px 4px', borderBottom: '1px solid #555' },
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
    <Box sx={{ ...wrappingLine, px: '8px', ...sx }}>
      <span>{label}</span>
      <Box component="span" sx={{ ...figure, ml: 'auto' }}>{value}</Box>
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
      {meta.againstInvoice && <Box data-testid="against-invoice" sx={{ fontSize: '0.9em' }}>{againstInvoiceText(meta.againstInvoice)}</Box>}
      {meta.duplicate && <DuplicateMark />}
      <Box sx={{ mt: '6px' }}><InvoiceBarcode text={meta.invoiceNumber} height="10mm" moduleWidth="0.25mm" /></Box>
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

/** A figure with its caption, kept on one line. */
function Figure({ caption, value }: { caption?: string; value: string }) {
  return <Box component="span" sx={figure}>{caption ? `${caption} ${value}` : value}</Box>;
}

/** Each item: its name (wrapping), then quantity × rate, any discount, and the line total. */
function ItemList({ items }: { items: PrintDocument['items'] }) {
  return (
    <div className="receipt-items">
      <div className="heading">
        <span>ITEM</span>
        <span>QTY x RATE</span>
        <span>TOTAL</span>
      </div>
      {items.map((item) => (
        <div className="item" key={item.sno} data-testid="receipt-item">
          <div>{item.name}</div>
          {item.description && <Box sx={{ fontSize: '0.85em', color: '#555' }}>{item.description}</Box>}
          <div className="figures">
            <Figure value={`${quantityText(item.qty)} x ${numberText(item.rate)}`} />
            {item.discountAmt > 0 && <Figure caption="Disc" value={`-${positiveAmountText(item.discountAmt)}`} />}
            <span className="total">{numberText(item.amount)}</span>
          </div>
        </div>
      ))}
    </div>
  );
}

function GstSummary({ taxGroups, interState }: { taxGroups: PrintDocument['taxGroups']; interState: boolean }) {
  return (
    <Box sx={{ my: '8px' }}>
      <Box sx={{ ...interfaceText, fontSize: '0.85em', textAlign: 'center', mb: '4px' }}>GST SUMMARY (Included in Net Price)</Box>
      <div className="tax-summary">
        {taxGroups.map((group) => (
          <div className="group" key={group.rate} data-testid="receipt-tax-group">
            <Box component="span" sx={{ ...figure, fontWeight: 'bold' }}>GST {ratePercentText(group.rate)}</Box>
            <Figure caption="Taxable" value={numberText(group.taxable)} />
            {interState ? (
              <Figure caption="IGST" value={numberText(group.igst)} />
            ) : (
              <>
                <Figure caption="CGST" value={numberText(group.cgst)} />
                <Figure caption="SGST" value={numberText(group.sgst)} />
              </>
            )}
            <Figure caption="Total" value={numberText(group.totalTax)} />
          </div>
        ))}
      </div>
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
      <ItemList items={document.items} />
      <Row label="Subtotal:" value={moneyText(totals.subtotal)} sx={{ ...rowText, mt: '8px' }} />
      {reversal && <Row label="Prior Bill Disc. Reversal:" value={reversal} sx={rowText} />}
      {totals.extraDisc > 0 && <Row label="Additional Discount:" value={`- ${moneyText(totals.extraDisc)}`} sx={rowText} />}
      <DashedRule />
      <Row
        label={<Box component="span" sx={{ fontWeight: 'bold', fontSize: bodyTextSize }}>Total Qty: <span style={figure}>{quantityText(totals.totalQty)}</span></Box>}
        value={<Box component="span" sx={{ fontWeight: 900, fontSize: '1.2em', whiteSpace: 'normal' }}>Net Payable: <span style={figure}>{moneyText(totals.netTotal)}</span></Box>}
        sx={{ ...interfaceText, alignItems: 'center', mt: '8px' }}
      />
      <DashedRule />
      {meta.showTaxTable && taxGroups.length > 0 && <GstSummary taxGroups={taxGroups} interState={meta.interState} />}
      {meta.showTaxTable && <DashedRule />}
      <Payments tender={document.tender} />
      <DashedRule />
      {document.eInvoice && <EInvoiceBlock details={document.eInvoice} qrSize="44mm" stacked />}
      {document.eInvoice && <DashedRule />}
      {document.notes && (
        <Box data-testid="receipt-notes" sx={{ ...interfaceText, mt: '8px', px: '8px', textAlign: 'left', fontSize: '0.8em', fontWeight: 'bold', ...keptLineBreaks }}>
          {document.notes}
        </Box>
      )}
      <Box sx={{ ...interfaceText, mt: '8px', px: '8px', textAlign: 'left', fontSize: '0.8em', ...keptLineBreaks }}>{document.terms}</Box>
      <DoubleRule />
      <Box sx={{ ...interfaceText, textAlign: 'center', mb: '16px' }}>
        <Box sx={{ fontWeight: 'bold', fontSize: '0.95em' }}>Thank you for shopping with {seller.name}!</Box>
        <Box sx={{ fontSize: '0.85em', color: '#333' }}>Visit Again</Box>
      </Box>
      {meta.upiLink && <Box sx={{ mb: '16px' }}><UpiQr link={meta.upiLink} size={paper === '58mm' ? '30mm' : '36mm'} /></Box>}
    </Box>
  );
}
