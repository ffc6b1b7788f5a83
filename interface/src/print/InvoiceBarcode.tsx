// The invoice number as a Code 128 barcode under the bill, for a scanner at the counter to read
// back (a return finds its bill by it). Bars are drawn as SVG rectangles in whole modules.
import { useMemo } from 'react';
import { code128Widths } from './code128';

// A quiet zone of ten modules either side, as scanners expect.
const QUIET_MODULES = 10;

export interface InvoiceBarcodeProps {
  text: string;
  /** CSS height of the bars, and the width of one module (e.g. "0.25mm"). */
  height: string;
  moduleWidth: string;
}

export function InvoiceBarcode({ text, height, moduleWidth }: InvoiceBarcodeProps) {
  const bars = useMemo(() => {
    const widths = code128Widths(text);
    if (!widths) return null;
    const rects: { x: number; width: number }[] = [];
    let x = QUIET_MODULES;
    widths.forEach((width, index) => {
      if (index % 2 === 0) rects.push({ x, width });
      x += width;
    });
    return { rects, total: x + QUIET_MODULES };
  }, [text]);
  if (!bars) return null;
  return (
    <svg
      role="img"
      aria-label={`Barcode ${text}`}
      data-barcode-text={text}
      viewBox={`0 0 ${bars.total} 1`}
      preserveAspectRatio="none"
      shapeRendering="crispEdges"
      style={{ display: 'block', margin: '0 auto', height, width: `calc(${bars.total} * ${moduleWidth})`, background: '#FFFFFF' }}
    >
      {bars.rects.map((rect) => <rect key={rect.x} x={rect.x} y={0} width={rect.width} height={1} fill="#000000" />)}
    </svg>
  );
}
