import { describe, expect, it } from 'vitest';
import {
  billingBusinessPath, isGarmentContext, isUniversalContext, moduleInfo, resolveRoute, routeSlug, universalModuleBase,
} from './moduleCatalogue';
import { displayName, headerSubtitle, userInitials } from './userDisplay';

describe('module catalogue', () => {
  it.each([
    [' pos_garment ', 'Garments & Apparel', 'garments', '#3b82f6', 'garment', '/business/garments/billing'],
    ['POS_UNIVERSAL', 'All-In-One POS', 'universal', '#8b5cf6', 'all-in-one', '/business/universal/all-in-one/billing'],
    ['POS_MOBILE_STORE', 'Mobile Store POS', 'universal', '#2563eb', 'mobile-store', '/business/universal/mobile-store/billing'],
    ['POS_BAKERY', 'POS_BAKERY', 'universal', '#64748b', 'bakery', '/business/universal/bakery/billing'],
    ['  ', 'Unknown Module', 'universal', '#64748b', 'all-in-one', '/business/universal/all-in-one/billing'],
  ])('%j', (code, label, family, colour, slug, billingPath) => {
    expect(moduleInfo(code)).toEqual({ label, family, colour });
    expect(routeSlug(code)).toBe(slug);
    expect(billingBusinessPath(code)).toBe(billingPath);
  });

  it('names the universal module base by the slug', () => {
    expect(universalModuleBase('pos_pharma')).toBe('/business/universal/pharma');
  });

  it.each([
    ['/billing', 'POS_GARMENT', '/business/garments/billing', true, false],
    ['/billing', 'pos_footwear', '/business/universal/footwear/billing', false, true],
    ['/billing', 'POS_BAKERY', '/business/universal/bakery/billing', false, false],
    ['/workspace', '', '/workspace', false, true],
    ['/business/garments/billing', 'POS_PHARMA', '/business/garments/billing', true, false],
  ])('route %s with module %j', (path, moduleCode, resolved, garment, universal) => {
    expect(resolveRoute(path, moduleCode)).toBe(resolved);
    expect(isGarmentContext(resolved, moduleCode)).toBe(garment);
    expect(isUniversalContext(resolved, moduleCode)).toBe(universal);
  });
});

describe('user and workspace in the page header', () => {
  it.each([
    [null, '', '?'],
    [{ email: 'cashier@demo.tavorin.test' }, 'cashier@demo.tavorin.test', 'CA'],
    [{ name: 'priya  nair sharma', email: 'p@x.in' }, 'priya  nair sharma', 'PN'],
    [{ full_name: 'Ravi' }, 'Ravi', 'RA'],
    [{ name: '   ' }, '   ', '?'],
    [{ name: 42 }, '', '?'],
  ])('user %j', (user, name, initials) => {
    expect(displayName(user)).toBe(name);
    expect(userInitials(user)).toBe(initials);
  });

  it.each([
    [{ storeName: '', moduleCode: '' }, 'Desktop billing terminal'],
    [{ storeName: 'MG Road', moduleCode: '' }, 'MG Road'],
    [{ storeName: 'MG Road', moduleCode: 'pos_garment' }, 'MG Road · Garments & Apparel'],
  ])('subtitle of %j', (session, subtitle) => {
    expect(headerSubtitle(session)).toBe(subtitle);
  });
});
