// The frame around the printed layout: its look in the preview, and the page set-up that makes
// only this frame reach the paper when the web view prints.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import GlobalStyles from '@mui/material/GlobalStyles';
import { printTypeface } from './printStyles';
import { receiptPaperSizes } from './receiptPaper';
import type { PaperSize } from './templateRegistry';

/** Marks the frame that prints; everything else on the page stays off the paper. */
export const PRINT_AREA_CLASS = 'print-area';
/** Marks the dialog's own bars, which never print. */
export const NO_PRINT_CLASS = 'no-print';
/** Marks the dialog's root, the one part of the page kept in the printed layout. */
export const PRINT_DIALOG_CLASS = 'print-dialog';

const a4Border = '1px solid #ccc';
const rollShadow = '0 4px 6px -1px rgba(0,0,0,0.1)';

function previewLook(paper: PaperSize) {
  if (paper === 'A4') {
    return { width: '100%', maxWidth: '210mm', p: { xs: '16px', sm: '24px' }, border: a4Border, fontSize: '12px' };
  }
  const roll = receiptPaperSizes[paper];
  return { width: roll.previewWidth, p: '8px', mx: 'auto', boxShadow: rollShadow, fontSize: roll.baseTextSize };
}

export function PreviewFrame({ paper, children }: { paper: PaperSize; children: ReactNode }) {
  return (
    <Box
      className={PRINT_AREA_CLASS}
      data-paper={paper}
      sx={{ boxSizing: 'border-box', bgcolor: '#FFFFFF', color: 'black', fontFamily: printTypeface, lineHeight: 1.4, ...previewLook(paper) }}
    >
      {children}
    </Box>
  );
}

function printedArea(paper: PaperSize): Record<string, string | number> {
  if (paper === 'A4') return { left: 0, width: '100%', padding: '6mm 8mm', fontSize: '12px', border: a4Border };
  const roll = receiptPaperSizes[paper];
  return { left: 0, right: 0, margin: '0 auto', width: roll.printableColumn, padding: roll.innerPadding, fontSize: roll.baseTextSize, border: 'none' };
}

/** Applies only while printing. The page is A4 for every paper: a roll's width is the print area's. */
export function PrintPresentation({ paper }: { paper: PaperSize }) {
  const important = (rules: Record<string, string | number>) =>
    Object.fromEntries(Object.entries(rules).map(([name, value]) => [name, `${value} !important`]));
  return (
    <GlobalStyles
      styles={{
        '@media print': {
          '@page': { size: 'A4 portrait', margin: '10mm' },
          ...(paper === 'A4' ? {} : { body: important({ margin: 0, padding: 0 }) }),
          // Whatever the page held besides this dialog takes no room, so no blank pages follow.
          [`body > *:not(.${PRINT_DIALOG_CLASS})`]: important({ display: 'none' }),
          'body *': { visibility: 'hidden' },
          [`.${PRINT_AREA_CLASS}, .${PRINT_AREA_CLASS} *`]: { visibility: 'visible' },
          [`.${PRINT_DIALOG_CLASS} .MuiBackdrop-root, .${PRINT_DIALOG_CLASS} .${NO_PRINT_CLASS}`]: important({ display: 'none' }),
          [`.${PRINT_DIALOG_CLASS}, .${PRINT_DIALOG_CLASS} .MuiDialog-container, .${PRINT_DIALOG_CLASS} .MuiDialog-paper, .${PRINT_DIALOG_CLASS} .MuiDialogContent-root`]:
            important({ position: 'static', overflow: 'visible' }),
          [`.${PRINT_DIALOG_CLASS} .MuiDialog-paper`]: important({ boxShadow: 'none', margin: 0, maxWidth: 'none', background: 'none' }),
          [`.${PRINT_DIALOG_CLASS} .MuiDialogContent-root`]: important({ padding: 0, background: 'none' }),
          [`.${PRINT_AREA_CLASS}`]: important({
            position: 'absolute', top: 0, boxSizing: 'border-box', boxShadow: 'none', color: 'black', fontFamily: printTypeface,
            ...printedArea(paper),
          }),
        },
      }}
    />
  );
}
