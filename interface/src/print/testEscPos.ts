// Reads ESC/POS bytes back into what a printer would do with them, for tests: printed text
// lines with their size and weight, QR codes, raster images, drawer pulses and cuts, in order.
// A command it does not know fails the test rather than being skipped.

export type PrinterEvent =
  | { kind: 'line'; text: string; width: number; height: number; bold: boolean; font: 'A' | 'B' }
  | { kind: 'qr'; payload: string; moduleDots: number }
  /** GS k: the symbology's number and the data as sent (Code 128 starts with its code set, "{B"). */
  | { kind: 'barcode'; symbology: number; data: string; moduleDots: number; height: number }
  | { kind: 'raster'; width: number; height: number; dots: Uint8Array }
  | { kind: 'pulse'; pin: 2 | 5 }
  | { kind: 'cut' };

export function readEscPos(bytes: Uint8Array): PrinterEvent[] {
  const events: PrinterEvent[] = [];
  let text = '';
  let width = 1;
  let height = 1;
  let bold = false;
  let font: 'A' | 'B' = 'A';
  let qrData = '';
  let qrModuleDots = 3;
  let barcodeDots = 3;
  let barcodeHeight = 162;
  // A line takes the size and weight its printed characters had: styles are often reset before
  // the line feed that prints them.
  let line = { width: 1, height: 1, bold: false, font: 'A' as 'A' | 'B' };
  const endLine = () => {
    events.push({ kind: 'line', text, ...line });
    text = '';
    line = { width, height, bold, font };
  };
  const addCharacter = (byte: number) => {
    if (text.trim() === '') line = { width, height, bold, font };
    else line = { width: Math.max(line.width, width), height: Math.max(line.height, height), bold: line.bold || bold, font };
    text += String.fromCharCode(byte);
  };
  let i = 0;
  const take = (count: number) => {
    if (i + count > bytes.length) throw new Error(`command cut short at byte ${i}`);
    const part = bytes.subarray(i, i + count);
    i += count;
    return part;
  };
  while (i < bytes.length) {
    const byte = bytes[i];
    i += 1;
    if (byte === 0x0a) { endLine(); continue; }
    if (byte === 0x0d) continue;
    if (byte >= 0x20 && byte < 0x7f) { addCharacter(byte); continue; }
    const command = byte.toString(16).padStart(2, '0') + take(1)[0].toString(16).padStart(2, '0');
    switch (command) {
      case '1b40': width = 1; height = 1; bold = false; font = 'A'; break;
      case '1c2e': break;
      case '1b74': take(1); break;
      case '1b61': take(1); break;
      case '1b45': bold = take(1)[0] === 1; break;
      case '1b4d': font = take(1)[0] === 1 ? 'B' : 'A'; break;
      case '1d21': { const n = take(1)[0]; width = (n >> 4) + 1; height = (n & 0x0f) + 1; break; }
      case '1b70': { const [m] = take(3); events.push({ kind: 'pulse', pin: m === 1 ? 5 : 2 }); break; }
      case '1d56': { const m = take(1)[0]; if (m >= 65) take(1); if (text) endLine(); events.push({ kind: 'cut' }); break; }
      case '1d68': barcodeHeight = take(1)[0]; break;
      case '1d77': barcodeDots = take(1)[0]; break;
      case '1d48': take(1); break;
      case '1d6b': {
        const symbology = take(1)[0];
        if (symbology < 0x41) throw new Error('only barcodes of function B (with a length) are known');
        const data = String.fromCharCode(...take(take(1)[0]));
        events.push({ kind: 'barcode', symbology, data, moduleDots: barcodeDots, height: barcodeHeight });
        break;
      }
      case '1d28': {
        if (take(1)[0] !== 0x6b) throw new Error('only QR code functions are known after GS (');
        const [pL, pH] = take(2);
        const body = take(pL + pH * 256);
        const fn = body[1];
        if (fn === 0x43) qrModuleDots = body[2];
        if (fn === 0x50) qrData = String.fromCharCode(...body.subarray(3));
        if (fn === 0x51) {
          const payload = new TextDecoder().decode(Uint8Array.from(qrData, (c) => c.charCodeAt(0)));
          events.push({ kind: 'qr', payload, moduleDots: qrModuleDots });
        }
        break;
      }
      case '1d76': {
        const [, , xL, xH, yL, yH] = take(6);
        const bytesPerRow = xL + xH * 256;
        const rows = yL + yH * 256;
        const data = take(bytesPerRow * rows);
        const dots = new Uint8Array(bytesPerRow * 8 * rows);
        data.forEach((value, index) => {
          for (let bit = 0; bit < 8; bit += 1) dots[index * 8 + bit] = (value >> (7 - bit)) & 1;
        });
        events.push({ kind: 'raster', width: bytesPerRow * 8, height: rows, dots });
        break;
      }
      default:
        throw new Error(`unknown command ${command} at byte ${i - 2}`);
    }
  }
  if (text) endLine();
  return events;
}

/** The printed text lines alone. */
export function printedLines(events: readonly PrinterEvent[]) {
  return events.filter((event): event is Extract<PrinterEvent, { kind: 'line' }> => event.kind === 'line');
}
