import { beforeEach, describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../../platform';
import type { Platform } from '../../platform';
import { openDatabase } from '../../cache/localDatabase';
import { localServiceForSuite } from '../../platform/testing/localService';
import type { ApiClient } from '../../session/apiClient';
import { clearWorkspace, getOrCreateDeviceId } from '../../session/sessionStore';
import { clientFor } from '../../session/testing/serviceSession';
import { markOffline, probeReachability } from '../../session/reachability';
import { refreshOrganizationSettings } from '../../sync/referenceCaches';
import { runUpload } from '../../sync/uploadRun';
import { newQuickAddRow, quickAddRequest, type QuickAddRow } from './quickAddRows';
import { OFFLINE_QUICK_ADD_NEEDS_LOCAL_CACHE, QUICK_ADD_NEEDS_WORKSPACE, QUICK_ADD_NO_PRODUCT, submitQuickAdd } from './quickAddSubmit';
import { enterGarmentWorkspace, scriptedServiceForSuite } from '../controller/testBillingServices';
import { scanBarcode } from '../controller/billingSearches';

function requestOf(fields: Partial<QuickAddRow>) {
  return quickAddRequest({ ...newQuickAddRow(1), ...fields });
}

async function cachedProducts(p: Platform) {
  return (await openDatabase(p))!.select('SELECT variant_id, product_id, org_id, module_code, barcode, name, rate, stock, tax_rate FROM products ORDER BY rowid');
}

async function queueEntries(p: Platform) {
  const rows = await (await openDatabase(p))!.select('SELECT op_type, payload FROM sync_queue ORDER BY rowid');
  return rows.map((row) => ({ opType: row.op_type, payload: JSON.parse(String(row.payload)) }));
}

async function suggestedOnService(client: ApiClient, query: string) {
  const reply = await client.get<{ data: { barcode: string; name: string }[] }>(`/garment/products/suggest?query=${encodeURIComponent(query)}`);
  return reply.data.data;
}

describe('quick-add product', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  let workspace: { storeId: string; moduleCode: string };
  const submit = (fields: Partial<QuickAddRow>, on: Platform = p) => submitQuickAdd(requestOf(fields), { platform: on, client: () => client });

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p, workspace } = await enterGarmentWorkspace(service.baseUrl, client));
  });

  describe('while the service answers', () => {
    it('creates the product on the service and gives its record for the bill, queueing nothing', async () => {
      const result = await submit({ barcode: 'QA-ON-1', name: 'Linen Kurta', saleRate: '1299', mrp: '1499', gstPercent: 12, size: 'M', qty: '3' });
      expect(result.queued).toBeUndefined();
      expect(result.data).toMatchObject({ barcode: 'QA-ON-1', name: 'Linen Kurta' });
      expect(String(result.data.variantId ?? result.data.id)).not.toMatch(/^temp-/);
      expect((await suggestedOnService(client, 'QA-ON-1')).map((product) => product.name)).toContain('Linen Kurta');
      expect(await queueEntries(p)).toEqual([]);
    });

    it('fails with the service\'s words when the barcode is taken', async () => {
      await submit({ barcode: 'QA-ON-2', name: 'First', saleRate: '10' });
      await expect(submit({ barcode: 'QA-ON-2', name: 'Second', saleRate: '10' })).rejects.toThrow(/QA-ON-2 already exists/);
    });
  });

  describe('while the service is out of reach', () => {
    beforeEach(async () => {
      await refreshOrganizationSettings(client, { platform: p });
      markOffline();
    });

    it('caches each product under temp ids with the next offline barcodes and queues its creation', async () => {
      const [first, second] = await Promise.all([
        submit({ name: 'Cotton Dupatta', saleRate: '450', gstPercent: 5, color: 'Red' }),
        submit({ name: 'Silk Stole', saleRate: '650', qty: '4', moduleData: { fabric: 'Silk' } }),
      ]);
      const tag = getOrCreateDeviceId().toUpperCase().replace(/[^A-Z0-9]/g, '').slice(-6);
      expect([first.data.barcode, second.data.barcode].sort()).toEqual([`MRG-${tag}-20001`, `MRG-${tag}-20002`]);
      expect(first).toMatchObject({ success: true, queued: true });
      expect(first.data).toMatchObject({
        name: 'Cotton Dupatta', rate: 450, salePrice: 450, mrp: 450, purchaseRate: 450, gstPercent: 5, taxRate: 5, stock: 1,
        brand: '-', size: '-', color: 'Red', sku: first.data.barcode, itemType: 'GOODS', discountValue: 0,
      });
      expect(first.data.variantId).toMatch(/^temp-var-/);
      expect(first.data.productId).toMatch(/^temp-prod-/);
      expect(first.data.id).toBe(first.data.variantId);

      const rows = await cachedProducts(p);
      expect(rows).toEqual(expect.arrayContaining([
        expect.objectContaining({ variant_id: second.data.variantId, product_id: second.data.productId, org_id: workspace.storeId,
          module_code: 'POS_GARMENT', barcode: second.data.barcode, name: 'Silk Stole', rate: 650, stock: 4 }),
      ]));
      const entries = await queueEntries(p);
      expect(entries).toHaveLength(2);
      const secondEntry = entries.find((entry) => entry.payload.tempVariantId === second.data.variantId)!;
      expect(secondEntry).toEqual({
        opType: 'product.quickAdd',
        payload: {
          tempProductId: second.data.productId, tempVariantId: second.data.variantId, orgId: workspace.storeId, moduleCode: 'POS_GARMENT',
          body: expect.objectContaining({
            barcode: second.data.barcode, name: 'Silk Stole', rate: '650', qty: '4',
            moduleData: { fabric: 'Silk', itemType: 'GOODS', barcode: second.data.barcode, sku: second.data.barcode },
          }),
        },
      });
    });

    it('keeps the opening quantity as stock: each later scan of the product adds one unit', async () => {
      const created = await submit({ barcode: 'QA-OFF-20', name: 'Wool Shawl', saleRate: '900', qty: '20' });
      expect(created.data).not.toHaveProperty('qty');
      expect(await cachedProducts(p)).toEqual([expect.objectContaining({ barcode: 'QA-OFF-20', stock: 20 })]);
      expect(await scanBarcode('QA-OFF-20', { platform: p, client: () => client })).toMatchObject({ found: true, line: { qty: 1 } });
    });

    it('keeps a typed barcode, trimmed, and the SKU typed in the module data', async () => {
      const result = await submit({ barcode: '  8901234500011 ', name: 'Belt', saleRate: '299', moduleData: { sku: 'BLT-9' } });
      expect(result.data).toMatchObject({ barcode: '8901234500011', sku: '8901234500011' });
      expect((await queueEntries(p))[0].payload.body.moduleData).toMatchObject({ barcode: '8901234500011', sku: 'BLT-9' });
    });

    it('creates the queued product on the service once it answers again', async () => {
      const offline = await submit({ barcode: 'QA-OFF-UP', name: 'Denim Jacket', saleRate: '2199' });
      await probeReachability(client);
      expect(await runUpload(p, () => client)).toMatchObject({ processed: 1, failed: 0 });
      expect((await suggestedOnService(client, 'QA-OFF-UP')).map((product) => product.name)).toEqual(['Denim Jacket']);
      expect(offline.data.barcode).toBe('QA-OFF-UP');
    });

    it.each([
      ['without the local database', () => platformWithoutHost(), OFFLINE_QUICK_ADD_NEEDS_LOCAL_CACHE],
      ['without a chosen workspace', () => { clearWorkspace(); return p; }, QUICK_ADD_NEEDS_WORKSPACE],
    ])('refuses %s and writes nothing', async (_, platformOf, message) => {
      await expect(submit({ name: 'Cap', saleRate: '199' }, platformOf())).rejects.toThrow(message);
      expect(await queueEntries(p)).toEqual([]);
      expect(await cachedProducts(p)).toEqual([]);
    });
  });
});

describe('quick-add when the service answers success without the product', () => {
  const scripted = scriptedServiceForSuite();

  it.each([[{ success: true }], [{ success: true, data: null }], [{ success: true, data: {} }]])('%j is a failed row', async (reply) => {
    scripted.answer = reply;
    await expect(submitQuickAdd(requestOf({ name: 'Cap', saleRate: '99' }), scripted.services())).rejects.toThrow(QUICK_ADD_NO_PRODUCT);
  });
});
