// Answers the local billing service never gives, played by a scripted client.
import { describe, expect, it } from 'vitest';
import { createTestPlatform } from '../platform/testing/testPlatform';
import type { ApiClient, ApiRequest, ApiResponse } from '../session/apiClient';
import { syncEndpointSet } from './syncEndpoints';
import { loadIdMap, type QueueOperation } from './syncQueue';
import { uploadEntry, type RunContext } from './uploadOperations';

function scriptedClient(body: unknown) {
  const requests: ApiRequest[] = [];
  const answer = async (request: ApiRequest): Promise<ApiResponse<never>> => {
    requests.push(request);
    return { data: body as never, status: 200, statusText: 'OK', headers: {}, request };
  };
  const client: ApiClient = {
    send: answer,
    get: (url, options) => answer({ ...options, method: 'GET', url }),
    post: (url, data, options) => answer({ ...options, method: 'POST', url, data }),
    put: (url, data, options) => answer({ ...options, method: 'PUT', url, data }),
    delete: (url, options) => answer({ ...options, method: 'DELETE', url }),
  };
  return { client, requests };
}

const workspace = { orgId: '3', moduleCode: 'pos_garment' };

function entryOf(opType: string, payload: Record<string, unknown>): QueueOperation {
  return { id: 'q-1', opType, payload: { ...workspace, ...payload }, status: 'pending', retries: 0, error: '', createdAt: '2026-01-01T00:00:00.000Z', serverInvoiceNumber: '' };
}

function contextOf(): RunContext {
  return { idMap: new Map(), endpoints: syncEndpointSet(workspace.moduleCode), ...workspace, deviceId: 'device-9' };
}

const sale = { invoiceNumber: 'INV-1', items: [{ name: 'Cap', qty: 1, rate: 150 }] };

describe('uploads refused in the answer body', () => {
  it.each([
    ['a created customer without an id', 'customer.create', { name: 'Asha' }, { success: true, data: { name: 'Asha' } }, 'Customer sync failed.'],
    ['a quick-add answer without a product', 'product.quickAdd', { body: { name: 'Cap' } }, { success: false, message: 'Quick add is switched off' }, 'Quick add is switched off'],
    ['a quick-add answer with nothing to say', 'product.quickAdd', { body: { name: 'Cap' } }, {}, 'Quick add sync failed.'],
    ['a draft the service did not take', 'sale.draft', sale, { success: false, message: 'Draft limit reached' }, 'Draft limit reached'],
    ['a draft answer without a verdict', 'sale.draft', sale, { data: {} }, 'Draft sync failed.'],
    ['a sale answered with a success that is not true', 'sale.final', sale, { success: 'true' }, 'Sale sync failed.'],
    ['a sale answered with a page of text', 'sale.final', sale, 'OK', 'Sale sync failed.'],
  ])('%s', async (_case, opType, payload, answer, message) => {
    const { client } = scriptedClient(answer);
    await expect(uploadEntry(entryOf(opType, payload), contextOf(), client, createTestPlatform())).rejects.toThrow(message);
  });
});

describe('uploads taken by the service', () => {
  it('sends a final sale with the device id in its body and header, to the path of every module', async () => {
    const { client, requests } = scriptedClient({ success: true, data: { id: '77' } });
    await uploadEntry(entryOf('sale.final', sale), contextOf(), client, createTestPlatform());
    expect(requests).toMatchObject([{
      method: 'POST', url: '/sync/sale', headers: { 'x-desktop-device-id': 'device-9' },
      data: { ...workspace, ...sale, deviceId: 'device-9' },
    }]);
  });

  it('takes a quick-added product from its data whatever the success flag says, and sends the payload when it has no body', async () => {
    const { client, requests } = scriptedClient({ success: false, data: { id: '9', productId: '8', name: 'Cap' } });
    const p = createTestPlatform();
    const context = contextOf();
    await uploadEntry(entryOf('product.quickAdd', { name: 'Cap', tempProductId: 'temp-prod-1-a', tempVariantId: 'temp-var-1-a' }), context, client, p);
    expect(requests[0].data).toMatchObject({ name: 'Cap', tempProductId: 'temp-prod-1-a' });
    expect(context.idMap).toEqual(new Map([['temp-var-1-a', '9'], ['temp-prod-1-a', '8']]));
    expect(await loadIdMap(p)).toEqual(context.idMap);
  });
});
