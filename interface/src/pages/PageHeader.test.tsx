// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { AppTheme } from '../theme/AppTheme';
import { PageHeader } from './PageHeader';
import { readSession, storeSignIn, storeWorkspace } from '../session/sessionStore';
import { clientFor, freshSession } from '../session/testing/serviceSession';

describe('page header', () => {
  beforeEach(async () => {
    await freshSession();
    storeSignIn('token', 'refresh', 'org_user', { email: 'cashier@demo.tavorin.test' });
    storeWorkspace('store-1', 'Mehta Fashion House, MG Road', 'pos_garment');
  });
  afterEach(cleanup);

  function Where() {
    const location = useLocation();
    return <p data-testid="where">{location.pathname}</p>;
  }

  function show() {
    const services = { platform: createTestPlatform(), client: () => clientFor('https://billing.example.in/api').client };
    render(
      <AppTheme>
        <MemoryRouter initialEntries={['/billing']}>
          <Routes>
            <Route path="/billing" element={<PageHeader services={services} />} />
            <Route path="*" element={<Where />} />
          </Routes>
        </MemoryRouter>
      </AppTheme>,
    );
  }

  it('names the workspace and the user', () => {
    show();
    expect(screen.getByTestId('header-subtitle').textContent).toBe('Mehta Fashion House, MG Road · Garments & Apparel');
    expect(screen.getByText('Garments & Apparel')).toBeTruthy();
    expect(screen.getByText('CA')).toBeTruthy();
    expect(screen.getByText('cashier@demo.tavorin.test')).toBeTruthy();
  });

  it('"Switch store" keeps the sign-in and the workspace until another is chosen; "Logout" drops both', async () => {
    show();
    fireEvent.click(screen.getAllByRole('button', { name: 'Switch store' })[0]);
    expect((await screen.findByTestId('where')).textContent).toBe('/workspace');
    expect(readSession()).toMatchObject({ accessToken: 'token', storeId: 'store-1' });

    cleanup();
    storeWorkspace('store-1', 'Mehta Fashion House, MG Road', 'pos_garment');
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Logout' }));
    expect((await screen.findByTestId('where')).textContent).toBe('/login');
    expect(readSession()).toMatchObject({ accessToken: '', storeId: '' });
  });
});
