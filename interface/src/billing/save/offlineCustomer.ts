// A customer made on this terminal: kept in the customer cache under a temp id, so the next
// search here finds it, and queued so that the upload creates it on the billing service.
import { platform } from '../../platform';
import type { Platform } from '../../platform';
import { upsertCustomer } from '../../cache/catalogue';
import { newTempCustomerId } from '../../cache/identifiers';
import { timeStamp } from '../../cache/timeStamp';
import { enqueue } from '../../sync/syncQueue';
import type { CustomerType } from './customerRules';
import type { CustomerRecord } from './salePayload';

export interface OfflineCustomerInput {
  name?: string | null;
  phone?: string | null;
  gstin?: string | null;
  state?: string | null;
  customerType?: CustomerType | null;
  orgId: string;
  moduleCode: string;
}

export interface OfflineCustomer extends CustomerRecord {
  id: string;
  name: string;
  phone: string | null;
  gstin: string | null;
  state: string | null;
  customerType: string;
  serverUpdatedAt: string;
}

export async function createOfflineCustomer(input: OfflineCustomerInput, p: Platform = platform()): Promise<OfflineCustomer> {
  const phone = input.phone || null;
  const customer: OfflineCustomer = {
    id: newTempCustomerId(p),
    name: input.name || `Customer ${phone ? phone.slice(-4) : 'Walk-in'}`,
    phone,
    gstin: input.gstin || null,
    state: input.state || null,
    customerType: input.customerType || 'retail',
    serverUpdatedAt: timeStamp(p),
  };
  await upsertCustomer(customer, input.orgId, input.moduleCode, p);
  await enqueue('customer.create', {
    tempId: customer.id,
    name: customer.name,
    phone: customer.phone,
    gstin: customer.gstin,
    state: customer.state,
    customerType: customer.customerType,
    orgId: input.orgId,
    moduleCode: input.moduleCode,
  }, undefined, p);
  return customer;
}
