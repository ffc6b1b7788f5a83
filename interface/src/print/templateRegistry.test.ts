import { describe, expect, it } from 'vitest';
import { allowedPaper, defaultPaperOf, paperSizesFor, printTemplates, templateById } from './templateRegistry';

describe('template registry', () => {
  it('lists the formats in the order of the list, each with its papers', () => {
    expect(printTemplates.map((template) => [template.id, template.label, template.paperSizes])).toEqual([
      ['thermal_compact', 'Thermal Receipt', ['58mm', '80mm']],
      ['standard_gst_a4', 'Tax Invoice (A4)', ['A4']],
      ['bill_of_supply', 'Bill of Supply (A4)', ['A4']],
      ['detailed_gst_a4', 'GST Detailed (A4)', ['A4']],
    ]);
  });

  it.each([
    ['detailed_gst_a4', 'detailed_gst_a4'],
    ['gst_fancy_v2', 'thermal_compact'],
    [undefined, 'thermal_compact'],
    [42, 'thermal_compact'],
  ])('template %s is looked up as %s', (id, expected) => {
    expect(templateById(id).id).toBe(expected);
  });

  it('a template without papers defaults to 80mm', () => {
    expect(defaultPaperOf({ ...printTemplates[1], paperSizes: [] })).toBe('80mm');
  });

  it.each([
    ['standard_gst_a4', '80mm', 'A4'],
    ['thermal_compact', 'A4', '58mm'],
    ['thermal_compact', '80mm', '80mm'],
    ['thermal_compact', '58mm', '58mm'],
    ['bill_of_supply', 'A4', 'A4'],
    ['gst_fancy_v2', '80mm', '80mm'],
    ['gst_fancy_v2', 'A3', '58mm'],
    ['thermal_compact', null, '58mm'],
  ])('%s on paper %s prints on %s', (templateId, paper, expected) => {
    expect(allowedPaper(templateId, paper)).toBe(expected);
  });

  it.each([
    ['thermal_compact', ['80mm', '58mm']],
    ['detailed_gst_a4', ['A4']],
    ['unknown', ['80mm', '58mm']],
  ])('the paper list of %s follows the order of the paper sizes', (templateId, expected) => {
    expect(paperSizesFor(templateId).map((size) => size.value)).toEqual(expected);
  });
});
