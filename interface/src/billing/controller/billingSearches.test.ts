import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformWithoutHost, type Platform } from '../../platform';
import { localServiceForSuite } from '../../platform/testing/localService';
import { upsertCustomer, upsertProduct, upsertProducts, type ServiceRecord } from '../../cache/catalogue';
import type { ApiClient } from '../../session/apiClient';
import { clearWorkspace, readSession } from '../../session/sessionStore';
import { clientFor } from '../../session/testing/serviceSession';
import { markOffline } from '../../session/reachability';
import { findCustomerByMobile, findCustomers, findProducts, scanBarcode } from './billingSearches';
import { enterGarmentWorkspace, garmentTerminalForSuite } from './testBillingServices';
import { noteCatalogueCurrent } from '../../cache/catalogueFreshness';
import { saveOrganizationSettingsCache } from '../../sync/referenceCaches';
import {
  ean13CheckDigit, SCALE_CHECK_DIGIT_WRONG, SCALE_VALUE_ZERO, scaleItemUnknown, scaleItemWithoutRate,
} from '../scale/scaleBarcode';

describe('billing searches', { timeout: 30000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  let workspace: { storeId: string; moduleCode: string };
  const services = () => ({ platform: p, client: () => client });
  // A port nothing listens on: every request fails before any answer.
  const unreachable = () => clientFor('http://127.0.0.1:9/api').client;

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p, workspace } = await enterGarmentWorkspace(service.baseUrl, client));
  });
  afterEach(() => vi.restoreAllMocks());

  async function someProduct(): Promise<ServiceRecord> {
    const [product] = await findProducts('a', services());
    if (!product) throw new Error('the demo garment store suggests nothing for "a"');
    return product;
  }

  it('finds demo products on the service by name and by barcode, and nothing for blank text', async () => {
    const product = await someProduct();
    const byName = await findProducts(`  ${String(product.name)} `, services());
    expect(byName.map((found) => found.name)).toContain(product.name);
    const [byBarcode] = await findProducts(String(product.barcode), services());
    expect(byBarcode).toMatchObject({ barcode: product.barcode, variantId: product.variantId });
    expect(await findProducts('   ', services())).toEqual([]);
  });

  it('offline, searches the cached catalogue of the workspace', async () => {
    const product = await someProduct();
    await upsertProduct(product, workspace.storeId, workspace.moduleCode, p);
    markOffline();
    client = unreachable();
    expect((await findProducts(String(product.barcode), services())).map((found) => found.variantId)).toEqual([product.variantId]);
    expect(await findProducts('no such item anywhere', services())).toEqual([]);
    clearWorkspace();
    expect(await findProducts(String(product.barcode), services())).toEqual([]);
  });

  it('a failed request falls back to the cache inside the host and is raised outside it', async () => {
    const product = await someProduct();
    await upsertProduct(product, workspace.storeId, workspace.moduleCode, p);
    client = unreachable();
    expect(await findProducts(String(product.barcode), services())).toHaveLength(1);
    p = platformWithoutHost();
    await expect(findProducts(String(product.barcode), services())).rejects.toThrow();
    // A scan treats the failure as an unknown barcode.
    expect(await scanBarcode(String(product.barcode), services())).toEqual({ found: false });
  });

  it('a scanned barcode gives the first product found as a cart line', async () => {
    const product = await someProduct();
    const scan = await scanBarcode(String(product.barcode), services());
    expect(scan).toMatchObject({ found: true, line: { variantId: product.variantId, barcode: product.barcode, qty: 1 } });
    expect(await scanBarcode('0000000000000', services())).toEqual({ found: false });
  });

  it('finds customers by name or phone on the service and in the cache, and a mobile number only by its exact phone', async () => {
    const [customer] = await findCustomers('98', services());
    const phone = String(customer.phone);
    expect((await findCustomers(String(customer.name), services())).map((found) => found.id)).toContain(customer.id);
    expect(await findCustomerByMobile(phone, services())).toMatchObject({ id: customer.id });
    expect(await findCustomerByMobile(phone.slice(0, 9), services())).toBeNull();

    await upsertCustomer(customer, workspace.storeId, workspace.moduleCode, p);
    markOffline();
    expect(await findCustomerByMobile(phone, services())).toMatchObject({ id: customer.id });
  });
});

describe('scanning against the cached catalogue', { timeout: 30000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let workspace: { storeId: string; moduleCode: string };
  const services = () => ({ platform: p, client: () => clientFor('http://127.0.0.1:9/api').client });

  beforeEach(async () => {
    ({ p, workspace } = await enterGarmentWorkspace(service.baseUrl, clientFor(service.baseUrl).client));
    markOffline();
  });

  it('takes the product whose barcode is the scanned text, not one whose barcode contains it', async () => {
    const product = (fields: Record<string, unknown>) => ({ productId: `p-${String(fields.variantId)}`, rate: 100, ...fields });
    await upsertProducts([
      product({ variantId: 'v-longer', barcode: '1890000100001', name: 'Aaa longer barcode' }),
      product({ variantId: 'v-exact', barcode: '890000100001', name: 'Zzz exact barcode' }),
      product({ variantId: 'v-named', barcode: '4000', name: 'Aaa 555123' }),
    ], workspace.storeId, workspace.moduleCode, p);
    expect(await scanBarcode('890000100001', services())).toMatchObject({ found: true, line: { variantId: 'v-exact' } });
    // No barcode equals the text: the first match of any kind, as before.
    expect(await scanBarcode('555123', services())).toMatchObject({ found: true, line: { variantId: 'v-named' } });
  });

  it('adds one unit, whatever quantity the cached record carries', async () => {
    // A product quick-added offline by an earlier release kept its opening quantity as "qty".
    await upsertProduct({ variantId: 'v-old', productId: 'p-old', barcode: 'SKU10001', name: 'Old quick add', qty: 20, stock: 20 },
      workspace.storeId, workspace.moduleCode, p);
    expect(await scanBarcode('SKU10001', services())).toMatchObject({ found: true, line: { variantId: 'v-old', qty: 1 } });
  });
});

describe('scanning weighing-scale labels against the cached catalogue', { timeout: 30000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  const services = () => ({ platform: p, client: () => clientFor('http://127.0.0.1:9/api').client });
  const label = (first12: string) => `${first12}${ean13CheckDigit(first12)}`;

  beforeEach(async () => {
    let workspace: { storeId: string; moduleCode: string };
    ({ p, workspace } = await enterGarmentWorkspace(service.baseUrl, clientFor(service.baseUrl).client));
    markOffline();
    await saveOrganizationSettingsCache({ scaleLayouts: [
      { prefix: '21', itemCodeDigits: 5, valueKind: 'weight', decimals: 3 },
      { prefix: '22', itemCodeDigits: 5, valueKind: 'price', decimals: 2 },
    ] }, workspace.storeId, workspace.moduleCode, { platform: p });
    await upsertProducts([
      { variantId: 'v-dal', productId: 'p-dal', barcode: '8907000000017', name: 'Toor Dal (Loose)', rate: 148, scaleCode: '10002' },
      { variantId: 'v-kaju', productId: 'p-kaju', barcode: '8907000000024', name: 'Kaju Katli', rate: 960, scaleCode: '10006' },
      { variantId: 'v-free', productId: 'p-free', barcode: '8907000000031', name: 'Free Sample', rate: 0, scaleCode: '10009' },
    ], workspace.storeId, workspace.moduleCode, p);
  });

  it.each([
    ['a weight label bills its weight in kg', label('211000201234'), { found: true, line: { variantId: 'v-dal', qty: 1.234, rate: 148 } }],
    ['a price label bills the quantity its price buys', label('221000612345'), { found: true, line: { variantId: 'v-kaju', qty: 123.45 / 960 } }],
    ['a wrong check digit is refused', `${label('211000201234').slice(0, 12)}${(ean13CheckDigit('211000201234') + 5) % 10}`,
      { found: false, refused: SCALE_CHECK_DIGIT_WRONG }],
    ['a zero weight is refused', label('211000200000'), { found: false, refused: SCALE_VALUE_ZERO }],
    ['an item code no product has is refused', label('211234501234'), { found: false, refused: scaleItemUnknown('12345') }],
    ['a price label for an item without a rate is refused', label('221000900500'), { found: false, refused: scaleItemWithoutRate('Free Sample') }],
    ['an ordinary barcode is no scale label', '8907000000017', { found: true, line: { variantId: 'v-dal', qty: 1 } }],
  ])('%s', async (_case, scanned, expected) => {
    expect(await scanBarcode(scanned, services())).toMatchObject(expected);
  });
});

describe('scanning with a catalogue downloaded a few minutes ago', { timeout: 30000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();
  const isSuggest = (method: string, url: string) => method === 'GET' && url.includes('/products/suggest');

  /** A product of the service, cached (unless told not to) with another rate than the service's. */
  async function cachedAtAnotherRate(cache = true): Promise<{ barcode: string; served: number; cached: number }> {
    const [product] = await findProducts('a', services());
    const served = Number(product.rate);
    if (cache) await upsertProduct({ ...product, rate: served + 10 }, readSession().storeId, 'POS_GARMENT', terminal.p);
    return { barcode: String(product.barcode), served, cached: served + 10 };
  }
  const downloaded = () => noteCatalogueCurrent(readSession().storeId, 'POS_GARMENT', terminal.p);

  it('bills a cached barcode from the cache while the service holds its answer, and hands on the service line once it answers', async () => {
    const { barcode, served, cached } = await cachedAtAnotherRate();
    downloaded();
    const release = terminal.hold(isSuggest);
    const scan = await scanBarcode(barcode, services());
    expect(scan).toMatchObject({ found: true, line: { barcode, rate: cached } });
    release();
    expect(await (scan.found ? scan.serviceLine : null)).toMatchObject({ barcode, rate: served });
  });

  it.each([
    ['a catalogue not downloaded on this run', false, true],
    ['a barcode the fresh catalogue does not hold', true, false],
  ])('%s waits for the service and bills its line', async (_case, fresh, cached) => {
    const { barcode, served } = await cachedAtAnotherRate(cached);
    if (fresh) downloaded();
    const scan = await scanBarcode(barcode, services());
    expect(scan).toMatchObject({ found: true, line: { barcode, rate: served } });
    expect(scan.found && scan.serviceLine).toBeFalsy();
  });

  it('offline, bills from the cache and asks nothing of the service', async () => {
    const { barcode, cached } = await cachedAtAnotherRate();
    downloaded();
    markOffline();
    const scan = await scanBarcode(barcode, services());
    expect(scan).toMatchObject({ found: true, line: { barcode, rate: cached } });
    expect(scan.found && scan.serviceLine).toBeFalsy();
    expect(terminal.calls.filter((call) => call.url.includes(encodeURIComponent(barcode)))).toEqual([]);
  });
});
