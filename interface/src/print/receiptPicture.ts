// The receipt's lines drawn by the web engine onto a canvas at the head's width, for image
// mode: the engine's fonts draw ₹ and Indian scripts that no printer code page holds.
import { code128Widths } from './code128';
import { BARCODE_HEIGHT_DOTS, barcodeModuleDots, qrModuleDots, type ReceiptPicture } from './escposReceipt';
import { qrMatrix } from './qrMatrix';
import type { ReceiptLine } from './receiptLines';

const QR_MODULE_DOTS = 4;

export function drawReceiptPicture(lines: readonly ReceiptLine[], widthDots: number, columns: number): ReceiptPicture {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  if (!context) throw new Error('This window cannot draw the receipt as an image.');
  const cell = widthDots / columns;
  const fontFor = (size: number, bold: boolean) => `${bold ? 'bold ' : ''}${Math.floor(cell * 1.65 * size)}px "DejaVu Sans Mono", "Consolas", "Nirmala UI", "Mangal", "Lohit Devanagari", "Noto Sans Devanagari", monospace`;
  const heightOf = (line: ReceiptLine) => {
    if (line.kind === 'qr') return (qrMatrix(line.payload).size + 8) * qrModuleDots(line.payload, widthDots, QR_MODULE_DOTS);
    if (line.kind === 'barcode') return barcodeModuleDots(line.payload, widthDots) ? BARCODE_HEIGHT_DOTS + Math.ceil(cell) : 0;
    if (line.kind === 'rule') return Math.ceil(cell * 2);
    return Math.ceil(cell * 2.2 * line.size);
  };
  canvas.width = widthDots;
  canvas.height = lines.reduce((total, line) => total + heightOf(line), 0) + Math.ceil(cell * 2);
  context.fillStyle = '#FFFFFF';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = '#000000';
  context.textBaseline = 'middle';
  let top = 0;
  for (const line of lines) {
    const height = heightOf(line);
    if (line.kind === 'rule') {
      context.fillRect(0, top + height / 2 - 1, widthDots, line.style === 'double' ? 1 : 2);
      if (line.style === 'double') context.fillRect(0, top + height / 2 + 2, widthDots, 1);
    } else if (line.kind === 'barcode') {
      const dots = barcodeModuleDots(line.payload, widthDots);
      const widths = code128Widths(line.payload);
      if (dots && widths) {
        let x = Math.floor((widthDots - widths.reduce((sum, width) => sum + width, 0) * dots) / 2);
        widths.forEach((width, index) => {
          if (index % 2 === 0) context.fillRect(x, top, width * dots, BARCODE_HEIGHT_DOTS);
          x += width * dots;
        });
      }
    } else if (line.kind === 'qr') {
      const matrix = qrMatrix(line.payload);
      const dots = qrModuleDots(line.payload, widthDots, QR_MODULE_DOTS);
      const left = Math.floor((widthDots - matrix.size * dots) / 2);
      matrix.dark.forEach((dark, index) => {
        if (dark) context.fillRect(left + (index % matrix.size) * dots, top + (4 + Math.floor(index / matrix.size)) * dots, dots, dots);
      });
    } else {
      context.font = fontFor(line.size, line.bold);
      context.textAlign = line.align;
      const x = line.align === 'left' ? 0 : line.align === 'right' ? widthDots : widthDots / 2;
      // Text mode lines are padded with spaces; the picture keeps the same layout.
      context.fillText(line.text, x, top + height / 2, widthDots);
    }
    top += height;
  }
  return context.getImageData(0, 0, canvas.width, canvas.height);
}
