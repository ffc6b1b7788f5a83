// The print dialog shown after a final save: the saved bill as it will print, the format and
// paper to print it on, printing, and storing that choice as the organisation's default.
import { useEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import CircularProgress from '@mui/material/CircularProgress';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import FormControlLabel from '@mui/material/FormControlLabel';
import MenuItem from '@mui/material/MenuItem';
import Portal from '@mui/material/Portal';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import PrintIcon from '@mui/icons-material/Print';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import { actionFor, keyText } from '../keys/keyMap';
import { billingContext } from '../session/billingContext';
import { platform, type Platform, type PrinterService, type PrintOutcome } from '../platform';
import { pendingPrintNotes, printNotesPrinted } from '../cache/printNotes';
import { failureMessage } from '../session/failureMessage';
import type { PersistentSettings } from '../session/persistentSettings';
import { apiClient } from '../session/serviceClient';
import { readSession } from '../session/sessionStore';
import type { TerminalServices } from '../session/terminalServices';
import {
  loadOrganizationSettingsCache as loadCachedSettings, saveOrganizationSettingsCache as saveCachedSettings, type CacheEnvelope,
} from '../sync/referenceCaches';
import { BillOfSupply, DetailedGstInvoice, StandardGstInvoice } from './A4Invoices';
import { buildPrintDocument, type PrintableBill, type PrintDocument } from './printDocument';
import { NO_PRINT_CLASS, PreviewFrame, PRINT_DIALOG_CLASS, printedHeight, PrintPresentation } from './printFrame';
import { ExchangeSlip } from './ExchangeSlip';
import { ThermalReceipt } from './ThermalReceipt';
import { paperSizesFor, printTemplates, templateById, type PaperSize } from './templateRegistry';
import { rememberPrintedBill, rememberUnprintedBill } from './lastPrintedBill';
import {
  clampedCopies, MAX_COPIES, previewBeforePrinting, printerKeyOf, printOnTerminal, printsWithoutPreview, printToPdf, setPreviewBeforePrinting, type TerminalPrint,
} from './terminalPrinters';
import { pdfFileNameFor } from './pdfFileName';
import { usePrintedLogo } from './usePrintedLogo';
import { useTerminalSettings } from './useTerminalSettings';
import { addNetworkPrinter, isNetworkPrinter, networkPrinterName, networkPrintersOf, printDirect, receiptSetupOf, saveReceiptSetup } from './directPrinters';
import type { DirectPrinterSetup } from './directReceipt';
import { drawReceiptPicture } from './receiptPicture';
import { AddNetworkPrinter, ReceiptPrinterOptions } from './ReceiptPrinterOptions';
import { sampleReceiptBill } from './sampleReceipt';
import { usePrintSettings } from './usePrintSettings';

// MUI's dialog margin above the paper, and the room a bottom notification takes below it.
const DIALOG_TOP_MARGIN_PX = 32;
const NOTIFICATION_CLEARANCE_PX = 112;

export interface PrintDialogProps {
  open: boolean;
  printData: PrintableBill | null;
  onClose: () => void;
  services?: TerminalServices;
  /** The cached organisation settings of the session's workspace; defaults to the terminal's cache. */
  loadOrganizationSettingsCache?: () => Promise<CacheEnvelope | null>;
  /** Stores organisation settings in the session's workspace cache. */
  saveOrganizationSettingsCache?: (data: unknown) => Promise<void>;
  /** Whether the bill comes from the garment screen; defaults to the session's module. */
  garmentContext?: boolean;
  /**
   * Prints the current view on the printer of its paper; through the host's printer when there
   * is one, else the web view's own print.
   */
  print?: (job: TerminalPrint) => void | Promise<PrintOutcome | void>;
  /**
   * A bill just saved: with a receipt printer picked (and no preview asked for) it prints
   * straight on it, the dialog never showing, so the counter goes on with the next bill. An
   * A4 format still shows the dialog.
   */
  printStraight?: boolean;
  /** Tells the cashier that a bill printed straight did not print; the text says how to print it again. */
  onPrintFailure?: (message: string) => void;
}

/** Where a print went: printed, or the cashier's text for why not. */
interface PrintResult {
  printed: boolean;
  failure: string;
}

export const PRINT_CANCELLED = 'the print was cancelled';

export function notPrintedMessage(invoiceNumber: string, failure: string): string {
  return `Bill ${invoiceNumber} is saved but did not print: ${failure}. ${keyText('reprint')} prints it.`;
}

function defaultPrint(printer: PrinterService | null | undefined, settings: PersistentSettings) {
  return (job: TerminalPrint) => (printer ? printOnTerminal(printer, settings, job) : window.print());
}

/** The installed printers, asked of the host each time the dialog opens; none outside the host. */
function useInstalledPrinters(open: boolean, printer: PrinterService | null | undefined): string[] {
  const [installed, setInstalled] = useState<string[]>([]);
  useEffect(() => {
    if (!open || !printer) return undefined;
    let current = true;
    printer.list().then(
      (list) => { if (current) setInstalled(list.printers); },
      (failure) => console.warn('Could not list the printers:', failureMessage(failure)),
    );
    return () => { current = false; };
  }, [open, printer]);
  return installed;
}

/** The notes waiting for the terminal's next print, read each time the dialog opens. */
function usePendingPrintNotes(open: boolean, p: Platform): string {
  const [notes, setNotes] = useState('');
  useEffect(() => {
    if (!open) return undefined;
    let current = true;
    pendingPrintNotes(p).then(
      (text) => { if (current) setNotes(text); },
      (failure) => console.warn('Could not read the notes for the next print:', failureMessage(failure)),
    );
    return () => { current = false; };
  }, [open, p]);
  return notes;
}

function withNotes(bill: PrintableBill | null, pendingNotes: string): PrintableBill | null {
  if (!bill || !pendingNotes) return bill;
  const own = typeof bill.notes === 'string' ? bill.notes : '';
  return { ...bill, notes: own ? `${own}\n${pendingNotes}` : pendingNotes };
}

function TemplateLayout({ templateId, paper, document }: { templateId: string; paper: PaperSize; document: PrintDocument }) {
  return <ExchangeSlip document={document} onA4={paper === 'A4'} layout={(shown) => <OneLayout templateId={templateId} paper={paper} document={shown} />} />;
}

function OneLayout({ templateId, paper, document }: { templateId: string; paper: PaperSize; document: PrintDocument }) {
  switch (templateById(templateId).layout) {
    case 'standardGstInvoice':
      return <StandardGstInvoice document={document} />;
    case 'billOfSupply':
      return <BillOfSupply document={document} />;
    case 'detailedGstInvoice':
      return <DetailedGstInvoice document={document} />;
    default:
      // A4 paper cannot be chosen for the receipt; the roll it would default to stands in.
      return <ThermalReceipt document={document} paper={paper === 'A4' ? '80mm' : paper} />;
  }
}

export function PrintDialog({
  open, printData: latestPrintData, onClose, services, loadOrganizationSettingsCache, saveOrganizationSettingsCache, garmentContext, print,
  printStraight = false, onPrintFailure,
}: PrintDialogProps) {
  const p = services?.platform ?? platform();
  // A bill printing straight stays on the page until it has printed, even when the next one is
  // saved meanwhile: the host prints what the page shows when it gets to it.
  const [billInPrint, setBillInPrint] = useState<PrintableBill | null>(null);
  const printData = billInPrint ?? latestPrintData;
  // The printer choice belongs to this terminal: kept in its own storage, with a durable copy.
  const terminalSettings = useTerminalSettings(p);
  const installedPrinters = useInstalledPrinters(open, p.printer);
  // Each bill starts at one copy: a count left from an earlier bill would print silently.
  const [copiesText, setCopiesText] = useState('1');
  useEffect(() => { if (open) setCopiesText('1'); }, [open]);
  const [, setPrinterChoices] = useState(0);
  const printJob = print ?? defaultPrint(p.printer, terminalSettings);
  const settings = usePrintSettings(open, {
    client: services?.client ?? apiClient,
    loadOrganizationSettingsCache: loadOrganizationSettingsCache ?? (() => loadCachedSettings(undefined, undefined, { platform: p })),
    saveOrganizationSettingsCache: saveOrganizationSettingsCache ?? ((data) => saveCachedSettings(data, undefined, undefined, { platform: p })),
  });
  const { organization, preferences, templateId, paper, saving, saveAsDefault } = settings;
  const garment = garmentContext ?? billingContext(readSession().moduleCode).isGarmentContext;
  const pendingNotes = usePendingPrintNotes(open, p);
  const built = useMemo(
    () => buildPrintDocument(withNotes(printData, pendingNotes), organization, preferences, garment),
    [printData, pendingNotes, organization, preferences, garment],
  );
  // The page shows the logo the host fetched, never the organisation's address itself.
  const printedLogo = usePrintedLogo(built?.seller.logoUrl ?? '', p.http);
  const document = useMemo(
    () => built && { ...built, seller: { ...built.seller, logoUrl: printedLogo.logo } },
    [built, printedLogo.logo],
  );
  const loading = settings.loading || printedLogo.loading;
  const [contentHeight, setContentHeight] = useState(0);
  const [printing, setPrinting] = useState(false);
  const [printFailure, setPrintFailure] = useState('');
  const [savedPdf, setSavedPdf] = useState('');

  // Decided once for each bill the dialog opens with: picking a printer in an open dialog must
  // not turn it into a print of its own. Worked out while drawing, so the dialog never shows
  // (and takes the focus) for a bill that prints straight.
  const [straightFor, setStraightFor] = useState<{ bill: PrintableBill; straight: boolean } | null>(null);
  let straight = false;
  if (open && printData) {
    if (straightFor?.bill === printData) straight = straightFor.straight;
    else {
      straight = printStraight && Boolean(p.printer) && printsWithoutPreview(terminalSettings);
      setStraightFor({ bill: printData, straight });
    }
  } else if (straightFor !== null) setStraightFor(null);
  const latestBill = useRef(latestPrintData);
  latestBill.current = latestPrintData;
  const straightPrinted = useRef<PrintableBill | null>(null);
  const printStraightNow = useRef<() => void>(() => undefined);
  useEffect(() => {
    if (!straight || loading || !document || printing || !printData || straightPrinted.current === printData) return;
    // An A4 format is the dialog's to print: its printer and paper are chosen there.
    if (paper === 'A4') {
      setStraightFor({ bill: printData, straight: false });
      return;
    }
    straightPrinted.current = printData;
    // Printing lays the receipt out at its printed size first, which cannot happen inside an effect.
    queueMicrotask(() => printStraightNow.current());
  });
  if (!printData) return null;

  // A roll page is as long as the receipt, so the receipt is measured as it will print first.
  // `to` says where the page goes: the terminal's printer, the printer the system dialog
  // picks, or a PDF copy in the terminal's folder of printed bills.
  const printPage = async (to: 'printer' | 'systemDialog' | 'pdf'): Promise<PrintResult> => {
    const height = printedHeight(paper);
    flushSync(() => {
      setContentHeight(height);
      setPrinting(true);
      setPrintFailure('');
      setSavedPdf('');
    });
    const job: TerminalPrint = { paper, contentHeight: height, chooseAgain: to === 'systemDialog', copies: clampedCopies(copiesText) };
    try {
      // A PDF copy is a print of the bill as much as paper is: either makes it the last printed.
      let outcome: PrintOutcome | void;
      if (to === 'printer' && directSetup && document) {
        await sendDirect(document, directSetup, job.copies);
        outcome = { printed: true, printerName: chosenPrinter };
      } else if (to === 'pdf' && p.printer) {
        const fileName = pdfFileNameFor({
          storeId: readSession().storeId, invoiceNumber: String(printData.invoiceNumber ?? ''), templateId, paper, duplicate: printData.duplicate === true,
        });
        outcome = await printToPdf(p.printer, job, fileName);
        setSavedPdf(outcome.file ?? '');
      } else {
        outcome = await printJob(job);
      }
      if (outcome && !outcome.printed) return { printed: false, failure: PRINT_CANCELLED };
      rememberPrintedBill(terminalSettings, readSession(), printData);
      if (pendingNotes) await printNotesPrinted(pendingNotes, p);
      return { printed: true, failure: '' };
    } catch (failure) {
      setPrintFailure(failureMessage(failure));
      return { printed: false, failure: failureMessage(failure) };
    } finally {
      setPrinting(false);
    }
  };
  printStraightNow.current = () => {
    flushSync(() => setBillInPrint(printData));
    void printPage('printer').then(({ printed, failure }) => {
      if (!printed) {
        rememberUnprintedBill(terminalSettings, readSession(), printData);
        onPrintFailure?.(notPrintedMessage(String(printData.invoiceNumber ?? ''), failure));
      }
      setBillInPrint(null);
      // A bill saved while this one printed is printed next; the dialog closes after the last.
      if (latestBill.current === printData) onClose();
    });
  };
  const printerKey = printerKeyOf(paper);
  const chosenPrinter = p.printer ? terminalSettings.read(printerKey) : '';
  // A receipt printer this terminal drives with ESC/POS gets the receipt as commands, not as a page.
  const receiptPrinter = paper !== 'A4' && Boolean(chosenPrinter) && Boolean(p.rawPrinter);
  const receiptSetup = receiptPrinter ? receiptSetupOf(terminalSettings, chosenPrinter) : null;
  const directSetup = receiptSetup?.mode === 'direct' && templateById(templateId).layout === 'thermalReceipt' ? receiptSetup : null;
  const sendDirect = async (printed: PrintDocument, setup: DirectPrinterSetup, copies?: number) => {
    // The host reads the network printers from the durable copy: it must hold the latest.
    await terminalSettings.settled();
    await printDirect(p.rawPrinter!, {
      printerName: chosenPrinter, document: printed, setup, copies,
      draw: (lines, widthDots) => drawReceiptPicture(lines, widthDots, setup.columns),
    });
  };
  const testPrint = async () => {
    if (!receiptSetup) return;
    setPrinting(true);
    setPrintFailure('');
    try {
      const sample = buildPrintDocument(sampleReceiptBill(new Date()), organization, preferences, false)!;
      await sendDirect(sample, { ...receiptSetup, mode: 'direct' });
    } catch (failure) {
      setPrintFailure(failureMessage(failure));
    } finally {
      setPrinting(false);
    }
  };
  const changeSetup = (setup: DirectPrinterSetup) => {
    saveReceiptSetup(terminalSettings, chosenPrinter, setup);
    setPrinterChoices((count) => count + 1);
  };
  const addPrinter = (host: string, port: string) => {
    const failure = addNetworkPrinter(terminalSettings, host, port);
    if (!failure) choosePrinter(networkPrinterName({ host: host.trim(), port: Number(port.trim() || 9100) }));
    return failure;
  };
  const choosePrinter = (name: string) => {
    if (name) terminalSettings.write(printerKey, name);
    else terminalSettings.remove(printerKey);
    setPrinterChoices((count) => count + 1);
  };
  // A printer picked earlier but not listed now is still offered, so the choice shows as it is kept.
  const listedPrinters = [...installedPrinters, ...(paper !== 'A4' && p.rawPrinter ? networkPrintersOf(terminalSettings).map(networkPrinterName) : [])];
  const printerOptions = chosenPrinter && !listedPrinters.includes(chosenPrinter) ? [chosenPrinter, ...listedPrinters] : listedPrinters;

  if (straight) {
    // The receipt is laid out off screen, where nothing can take the focus, and printed from there.
    return (
      <Portal>
        <Box className={PRINT_DIALOG_CLASS} aria-hidden data-testid="straight-print"
          sx={{ position: 'fixed', top: 0, left: '-10000px', width: '210mm', pointerEvents: 'none' }}>
          <PrintPresentation paper={paper} contentHeight={contentHeight} />
          {!loading && document && (
            <PreviewFrame paper={paper}>
              <TemplateLayout templateId={templateId} paper={paper} document={document} />
            </PreviewFrame>
          )}
        </Box>
      </Portal>
    );
  }

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth className={PRINT_DIALOG_CLASS}
      // The dialog keeps clear of the bottom corner where the save's notification shows (an
      // offline save's note stays there for seconds): "Done" must never sit under it.
      sx={{ '& .MuiDialog-container': { alignItems: 'flex-start' } }}
      slotProps={{ paper: { sx: { maxHeight: `calc(100% - ${DIALOG_TOP_MARGIN_PX + NOTIFICATION_CLEARANCE_PX}px)` } } }}
      onKeyDown={(event) => {
        if (actionFor(event) !== 'printFromDialog' || loading || !document || printing) return;
        event.preventDefault();
        void printPage('printer');
      }}>
      <PrintPresentation paper={paper} contentHeight={contentHeight} />
      <DialogTitle component="div" className={NO_PRINT_CLASS} sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 2 }}>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, flexGrow: 1 }}>
          <ReceiptLongIcon color="primary" />
          <Typography component="h2" variant="h6" sx={{ fontWeight: 'bold', color: 'text.secondary' }}>Print Invoice</Typography>
        </Box>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, ml: 'auto' }}>
          <TextField
            select size="small" label="Invoice Format" value={templateId} sx={{ minWidth: 190 }}
            onChange={(event) => settings.chooseTemplate(event.target.value)}
          >
            {printTemplates.map((template) => <MenuItem key={template.id} value={template.id}>{template.label}</MenuItem>)}
          </TextField>
          <TextField
            select size="small" label="Paper Size" value={paper} sx={{ minWidth: 150 }}
            onChange={(event) => settings.choosePaper(event.target.value as PaperSize)}
          >
            {paperSizesFor(templateId).map((size) => <MenuItem key={size.value} value={size.value}>{size.label}</MenuItem>)}
          </TextField>
          <TextField
            type="number" size="small" label="Copies" value={copiesText} sx={{ width: 88 }}
            slotProps={{ htmlInput: { min: 1, max: MAX_COPIES, step: 1 } }}
            onChange={(event) => setCopiesText(event.target.value)}
            onBlur={() => setCopiesText(String(clampedCopies(copiesText)))}
          />
          <Button variant="contained" color="primary" startIcon={<PrintIcon />} disabled={loading || !document || printing} onClick={() => void printPage('printer')}>
            Print
          </Button>
          {p.printer && (
            <Button variant="text" size="small" disabled={loading || !document || printing} onClick={() => void printPage('systemDialog')}>
              System Dialog
            </Button>
          )}
          {p.printer && (
            <Button variant="text" size="small" disabled={loading || !document || printing} onClick={() => void printPage('pdf')}>
              Save PDF
            </Button>
          )}
        </Box>
      </DialogTitle>
      <DialogContent sx={{ bgcolor: 'background.default', p: { xs: 2, md: 4 } }}>
        {(p.printer || printFailure) && (
          <Box className={NO_PRINT_CLASS} sx={{ mb: 2, pt: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 1 }}>
            {p.printer && (
              <TextField
                select size="small" label={paper === 'A4' ? 'A4 Printer' : 'Receipt Printer'} value={chosenPrinter} sx={{ minWidth: 260 }}
                slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
                onChange={(event) => choosePrinter(event.target.value)}
              >
                <MenuItem value="">Ask on the next print</MenuItem>
                {printerOptions.map((name) => <MenuItem key={name} value={name}>{name}</MenuItem>)}
              </TextField>
            )}
            {receiptSetup && (
              <ReceiptPrinterOptions setup={receiptSetup} directOnly={isNetworkPrinter(chosenPrinter)} onChange={changeSetup}
                onTestPrint={() => void testPrint()} busy={printing} />
            )}
            {paper !== 'A4' && p.rawPrinter && <AddNetworkPrinter onAdd={addPrinter} />}
            {paper !== 'A4' && chosenPrinter && (
              <FormControlLabel
                label="Preview before printing"
                control={<Checkbox checked={previewBeforePrinting(terminalSettings)} onChange={(event) => {
                  setPreviewBeforePrinting(terminalSettings, event.target.checked);
                  setPrinterChoices((count) => count + 1);
                }} />}
              />
            )}
            {printFailure && <Typography role="alert" color="error" variant="body2">{printFailure}</Typography>}
            {savedPdf && <Typography variant="body2" color="text.secondary" data-testid="saved-pdf">Saved as PDF: {savedPdf}</Typography>}
          </Box>
        )}
        {loading ? (
          <Box sx={{ display: 'flex', justifyContent: 'center', p: 5 }}><CircularProgress /></Box>
        ) : (
          document && (
            <Box sx={{ display: 'flex', justifyContent: 'center' }}>
              <PreviewFrame paper={paper}>
                <TemplateLayout templateId={templateId} paper={paper} document={document} />
              </PreviewFrame>
            </Box>
          )
        )}
      </DialogContent>
      <DialogActions className={NO_PRINT_CLASS} sx={{ justifyContent: 'space-between', px: 3, py: 1.5 }}>
        <FormControlLabel
          label="Save current format as organization default"
          control={<Checkbox checked={saveAsDefault} onChange={(event) => settings.setSaveAsDefault(event.target.checked)} />}
        />
        <Box sx={{ display: 'flex', gap: 1 }}>
          {saveAsDefault && (
            <Button variant="outlined" disabled={saving} onClick={() => void settings.saveDefault()}>
              {saving ? 'Saving...' : 'Save Default'}
            </Button>
          )}
          <Button variant="contained" color="primary" sx={{ fontWeight: 'bold' }} onClick={onClose}>Done</Button>
        </Box>
      </DialogActions>
    </Dialog>
  );
}
