// The frame around the printed layout: its look in the preview, and the page set-up that makes
// only this frame reach the paper when the web view prints.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import GlobalStyles from '@mui/material/GlobalStyles';
import { printTypeface } from './printStyles';
import { printedPage, receiptPaperSizes } from './receiptPaper';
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

/**
 * Measures the print area as it prints on a roll: at the printable column's width, padding and
 * base text size, which the on-screen preview does not use. Answers CSS pixels.
 */
export function printedHeight(paper: PaperSize): number {
  const area = document.querySelector<HTMLElement>(`.${PRINT_AREA_CLASS}`);
  if (!area || paper === 'A4') return 0;
  const roll = receiptPaperSizes[paper];
  const saved = area.style.cssText;
  Object.assign(area.style, { width: roll.printableColumn, padding: roll.innerPadding, fontSize: roll.baseTextSize, boxSizing: 'border-box' });
  const height = area.getBoundingClientRect().height;
  area.style.cssText = saved;
  return height;
}

/**
 * Applies only while printing. The page is the paper itself, so nothing scales the print: A4
 * with its margin, or the roll as long as the receipt (`contentHeight`, from printedHeight).
 */
export function PrintPresentation({ paper, contentHeight = 0 }: { paper: PaperSize; contentHeight?: number }) {
  const important = (rules: Record<string, string | number>) =>
    Object.fromEntries(Object.entries(rules).map(([name, value]) => [name, `${value} !important`]));
  return (
    <GlobalStyles
      styles={{
        '@media print': {
          '@page': printedPage(paper, contentHeight),
          ...(paper === 'A4' ? {} : {
            body: important({ margin: 0, padding: 0 }),
            // A roll page is exactly as long as the receipt: the dialog around the print area
            // (which stands on its own at the top of the page) must add no length, or the
            // printer feeds a blank page after the receipt.
            [`.${PRINT_DIALOG_CLASS}, .${PRINT_DIALOG_CLASS} .MuiDialog-container, .${PRINT_DIALOG_CLASS} .MuiDialog-paper`]:
              important({ height: 0, minHeight: 0, maxHeight: 'none' }),
          }),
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
