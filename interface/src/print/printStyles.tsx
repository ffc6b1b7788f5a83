// Type on paper: tables and figures in a plain print face that every printer driver has; text
// lines in the interface's own typeface, so a printed bill looks like the terminal that made it.
import type { Theme } from '@mui/material/styles';
import Box from '@mui/material/Box';

export const printTypeface = 'Arial, Helvetica, sans-serif';

/** Spread into the style of a text line set in the interface's typeface. */
export const interfaceText = { fontFamily: (theme: Theme) => theme.typography.fontFamily };

/** The interface's standard body size, whatever the base size of the paper. */
export const bodyTextSize = '16px';

/** Keeps the line breaks typed into addresses and terms. */
export const keptLineBreaks = { whiteSpace: 'pre-line' } as const;

/** The word printed on a bill printed again, so the copy is never taken for the original. */
export const DUPLICATE_MARK = 'DUPLICATE';

/** The boxed "DUPLICATE" of a copy, in the layout's flow; one plain word, so a PDF copy reads it too. */
export function DuplicateMark() {
  return (
    <Box data-testid="duplicate-mark" sx={{
      display: 'inline-block', mt: '4px', border: '2px solid #000', py: '2px', px: '8px', fontWeight: 900, fontFamily: printTypeface,
    }}>
      {DUPLICATE_MARK}
    </Box>
  );
}
