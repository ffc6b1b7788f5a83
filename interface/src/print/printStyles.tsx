// Type on paper: tables and figures in a plain print face that every printer driver has; text
// lines in the interface's own typeface, so a printed bill looks like the terminal that made it.
import type { Theme } from '@mui/material/styles';

export const printTypeface = 'Arial, Helvetica, sans-serif';

/** Spread into the style of a text line set in the interface's typeface. */
export const interfaceText = { fontFamily: (theme: Theme) => theme.typography.fontFamily };

/** The interface's standard body size, whatever the base size of the paper. */
export const bodyTextSize = '16px';

/** Keeps the line breaks typed into addresses and terms. */
export const keptLineBreaks = { whiteSpace: 'pre-line' } as const;
