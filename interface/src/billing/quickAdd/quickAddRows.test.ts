import { describe, expect, it } from 'vitest';
import { colorEntry, newQuickAddRow, quickAddRequest, rowsAreComplete, sizeEntry, withoutRow } from './quickAddRows';

const row = (fields: object) => ({ ...newQuickAddRow(1), ...fields });

describe('quick-add rows', () => {
  it.each([
    [{ name: 'Kurta', saleRate: '10' }, true],
    [{ name: 'Kurta', saleRate: 0 }, false],
    [{ name: 'Kurta', saleRate: '0.00' }, false],
    [{ name: 'Kurta', saleRate: '' }, false],
    [{ name: '', saleRate: '10' }, false],
  ])('a row %o is complete: %s', (fields, complete) => {
    expect(rowsAreComplete([row({ name: 'Other', saleRate: 5 }), row(fields)])).toBe(complete);
  });

  it('writes sizes in capitals and colours with one capital', () => {
    expect([sizeEntry('xl'), colorEntry('nAVY'), colorEntry('')]).toEqual(['XL', 'Navy', '']);
  });

  it('copies the filled attributes into the module data and sends the sale rate as the rate', () => {
    const request = quickAddRequest(row({ name: 'Tea', saleRate: '120', hsn: '0902', unit: '', moduleData: { manufacturer: 'Tata' } }));
    expect(request).toMatchObject({ rate: '120', qty: 1, gstPercent: 0, moduleData: { manufacturer: 'Tata', hsn: '0902', itemType: 'GOODS' } });
    expect(request.moduleData).not.toHaveProperty('unit');
  });

  it('sends a scale code only for an item sold from scale labels', () => {
    expect(quickAddRequest(row({ name: 'Toor Dal', saleRate: '148', scaleCode: ' 10002 ' })).scaleCode).toBe('10002');
    expect(quickAddRequest(row({ name: 'Tea', saleRate: '120' }))).not.toHaveProperty('scaleCode');
  });

  it('never removes the only row', () => {
    const only = [row({})];
    expect(withoutRow(only, 1)).toBe(only);
    expect(withoutRow([row({}), row({ rowId: 2 })], 1).map((kept) => kept.rowId)).toEqual([2]);
  });
});
