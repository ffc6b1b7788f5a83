// An exchange prints on one slip: the invoice of the new goods, the credit note of the goods
// taken back, and the difference to pay or to refund. On a roll they follow one another under
// a cut line; on A4 the credit note starts a page of its own and the difference closes it.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { EXCHANGE_HEADING, exchangeRows } from './printCells';
import type { PrintDocument } from './printDocument';
import { interfaceText, printTypeface } from './printStyles';

export function ExchangeDifference({ document }: { document: PrintDocument }) {
  return (
    <Box data-testid="exchange-difference" sx={{ fontFamily: printTypeface, color: 'black', mt: '8px', p: '4px 8px', border: '1px solid black' }}>
      <Box sx={{ ...interfaceText, fontWeight: 'bold', textAlign: 'center', mb: '4px' }}>{EXCHANGE_HEADING}</Box>
      {exchangeRows(document).map((row) => (
        <Box key={row.label} sx={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'space-between', columnGap: '8px', fontWeight: row.emphasis ? 'bold' : undefined }}>
          <span>{row.label}</span>
          <Box component="span" sx={{ whiteSpace: 'nowrap', ml: 'auto' }}>{row.value}</Box>
        </Box>
      ))}
    </Box>
  );
}

/** The document through `layout`, and after it, on an exchange, its credit note and the difference. */
export function ExchangeSlip({ document, onA4, layout }: { document: PrintDocument; onA4: boolean; layout: (document: PrintDocument) => ReactNode }) {
  if (!document.exchange) return <>{layout(document)}</>;
  return (
    <>
      {layout(document)}
      <Box sx={onA4 ? { breakBefore: 'page', pageBreakBefore: 'always' } : { borderTop: '2px dashed black', mt: '12px', pt: '12px' }}>
        {layout(document.exchange.creditNote)}
        <ExchangeDifference document={document} />
      </Box>
    </>
  );
}
