// The one theme every screen uses, and the baseline styles that paint the page background.
import type { ReactNode } from 'react';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider, createTheme, type Shadows } from '@mui/material/styles';

export const pageBackground = {
  color: '#eef2f7',
  image:
    'radial-gradient(circle at top left, rgba(99,102,241,0.06), transparent 28%), ' +
    'radial-gradient(circle at top right, rgba(14,165,233,0.05), transparent 24%)',
};

const primaryButtonGradient = 'linear-gradient(135deg, #4f46e5 0%, #6366f1 100%)';
const primaryButtonHoverGradient = 'linear-gradient(135deg, #4338ca 0%, #4f46e5 100%)';

const deepShadow = '0 16px 40px rgba(15,23,42,0.12)';
const shadows = [
  'none',
  '0 1px 2px rgba(15,23,42,0.04)',
  '0 4px 14px rgba(15,23,42,0.06)',
  '0 8px 24px rgba(15,23,42,0.08)',
  '0 12px 32px rgba(15,23,42,0.1)',
  ...Array.from({ length: 20 }, () => deepShadow),
] as Shadows;

const largeHeading = { fontWeight: 800, letterSpacing: '-0.02em' };
const smallHeading = { fontWeight: 700, letterSpacing: '-0.01em' };

export const appTheme = createTheme({
  palette: {
    mode: 'light',
    primary: { main: '#4f46e5', light: '#818cf8', dark: '#3730a3', contrastText: '#ffffff' },
    secondary: { main: '#7c3aed', light: '#a78bfa', dark: '#5b21b6' },
    success: { main: '#10b981', light: '#34d399', dark: '#059669' },
    warning: { main: '#f59e0b', light: '#fbbf24', dark: '#d97706' },
    error: { main: '#ef4444' },
    background: { default: pageBackground.color, paper: '#ffffff' },
    text: { primary: '#0f172a', secondary: '#64748b' },
    divider: 'rgba(15,23,42,0.08)',
  },
  typography: {
    fontFamily: '"Inter", "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif',
    h1: largeHeading,
    h2: largeHeading,
    h3: largeHeading,
    h4: largeHeading,
    h5: smallHeading,
    h6: smallHeading,
    button: { fontWeight: 600, textTransform: 'none' },
  },
  shape: { borderRadius: 12 },
  spacing: 8,
  breakpoints: { values: { xs: 0, sm: 600, md: 900, lg: 1200, xl: 1536 } },
  shadows,
  components: {
    MuiCssBaseline: {
      styleOverrides: {
        body: { backgroundColor: pageBackground.color, backgroundImage: pageBackground.image },
      },
    },
    MuiPaper: { styleOverrides: { root: { backgroundImage: 'none' } } },
    MuiButton: {
      defaultProps: { disableElevation: true },
      styleOverrides: {
        root: {
          fontWeight: 600,
          textTransform: 'none',
          borderRadius: 10,
          boxShadow: 'none',
          variants: [
            {
              props: { variant: 'contained', color: 'primary' },
              style: {
                backgroundImage: primaryButtonGradient,
                '&:hover': { backgroundImage: primaryButtonHoverGradient, boxShadow: 'none' },
                // A gradient over the disabled colour would make the button look usable.
                '&.Mui-disabled': { backgroundImage: 'none' },
              },
            },
          ],
        },
      },
    },
    MuiChip: { styleOverrides: { root: { fontWeight: 600 } } },
    MuiTextField: { defaultProps: { variant: 'outlined' } },
    MuiOutlinedInput: { styleOverrides: { root: { borderRadius: 10, backgroundColor: '#fff' } } },
  },
});

export function AppTheme({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider theme={appTheme}>
      <CssBaseline />
      {children}
    </ThemeProvider>
  );
}
