// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import Button from '@mui/material/Button';
import Paper from '@mui/material/Paper';
import { AppTheme, appTheme } from './AppTheme';

afterEach(cleanup);

describe('theme', () => {
  it('paints the page background colour under the two radial gradients', () => {
    render(<AppTheme>page</AppTheme>);
    const body = getComputedStyle(document.body);
    expect(body.backgroundColor).toBe('rgb(238, 242, 247)');
    expect(body.backgroundImage).toBe(
      'radial-gradient(circle at top left, rgba(99,102,241,0.06), transparent 28%), ' +
        'radial-gradient(circle at top right, rgba(14,165,233,0.05), transparent 24%)',
    );
  });

  it.each([
    ['filled primary', <Button variant="contained">Save</Button>, 'linear-gradient(135deg, #4f46e5 0%, #6366f1 100%)'],
    ['filled secondary', <Button variant="contained" color="secondary">Save</Button>, ''],
    ['disabled filled primary', <Button variant="contained" disabled>Save</Button>, 'none'],
  ])('gives a %s button its background image, no shadow and the label as written', (_name, button, image) => {
    render(<AppTheme>{button}</AppTheme>);
    const style = getComputedStyle(screen.getByRole('button'));
    expect(style.backgroundImage).toBe(image);
    expect([style.textTransform, style.fontWeight, style.borderRadius, style.boxShadow]).toEqual(['none', '600', '10px', 'none']);
  });

  it('keeps surfaces plain white and uses the elevation shadows of the terminal', () => {
    render(<AppTheme><Paper elevation={3}>card</Paper></AppTheme>);
    const style = getComputedStyle(screen.getByText('card'));
    expect([style.backgroundColor, style.backgroundImage, style.getPropertyValue('--Paper-shadow')]).toEqual([
      'rgb(255, 255, 255)', 'none', '0 8px 24px rgba(15,23,42,0.08)',
    ]);
    expect([appTheme.shadows[0], appTheme.shadows[5], appTheme.shadows[24]]).toEqual([
      'none', '0 16px 40px rgba(15,23,42,0.12)', '0 16px 40px rgba(15,23,42,0.12)',
    ]);
    expect(appTheme.spacing(2)).toBe('16px');
    expect(appTheme.breakpoints.values).toMatchObject({ sm: 600, md: 900, lg: 1200 });
  });
});
