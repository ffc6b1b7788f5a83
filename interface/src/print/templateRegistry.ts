// The invoice formats the print dialog offers, in the order of its list, and the papers each
// can go on. An id the registry does not know falls back to the thermal receipt, so a default
// stored by a newer terminal still prints something.

export type PaperSize = 'A4' | '80mm' | '58mm';

export type TemplateLayout = 'thermalReceipt' | 'standardGstInvoice' | 'billOfSupply' | 'detailedGstInvoice';

export interface PrintTemplate {
  id: string;
  label: string;
  description: string;
  paperSizes: readonly PaperSize[];
  layout: TemplateLayout;
}

export const DEFAULT_TEMPLATE_ID = 'thermal_compact';
export const DEFAULT_PAPER_SIZE: PaperSize = '80mm';

export const printTemplates: readonly PrintTemplate[] = [
  {
    id: 'thermal_compact',
    label: 'Thermal Receipt',
    description: 'Compact POS receipt for 58mm / 80mm printers.',
    paperSizes: ['58mm', '80mm'],
    layout: 'thermalReceipt',
  },
  {
    id: 'standard_gst_a4',
    label: 'Tax Invoice (A4)',
    description: 'Professional GST tax invoice with HSN, discount and tax columns.',
    paperSizes: ['A4'],
    layout: 'standardGstInvoice',
  },
  {
    id: 'bill_of_supply',
    label: 'Bill of Supply (A4)',
    description: 'For GST-exempt or composition supplies without tax breakup.',
    paperSizes: ['A4'],
    layout: 'billOfSupply',
  },
  {
    id: 'detailed_gst_a4',
    label: 'GST Detailed (A4)',
    description: 'Full GST invoice with HSN-wise tax summary and amount in words.',
    paperSizes: ['A4'],
    layout: 'detailedGstInvoice',
  },
];

/** In the order of the "Paper Size" list. */
export const paperSizes: readonly { value: PaperSize; label: string }[] = [
  { value: 'A4', label: 'A4 (Standard)' },
  { value: '80mm', label: '80mm (Thermal)' },
  { value: '58mm', label: '58mm (Small Thermal)' },
];

export function templateById(id: unknown): PrintTemplate {
  return printTemplates.find((template) => template.id === id) ?? printTemplates[0];
}

export function defaultPaperOf(template: PrintTemplate): PaperSize {
  return template.paperSizes[0] ?? DEFAULT_PAPER_SIZE;
}

/** The paper when the template prints on it, else the template's own first paper. */
export function allowedPaper(templateId: unknown, paper: unknown): PaperSize {
  const template = templateById(templateId);
  return template.paperSizes.find((size) => size === paper) ?? defaultPaperOf(template);
}

/** The papers of the template, in the order of the paper list. */
export function paperSizesFor(templateId: unknown): { value: PaperSize; label: string }[] {
  const allowed = templateById(templateId).paperSizes;
  return paperSizes.filter((size) => allowed.includes(size.value));
}
