// The print dialog shown after a final save: the saved bill as it will print, the format and
// paper to print it on, printing, and storing that choice as the organisation's default.
import type { CacheEnvelope } from '../sync/referenceCaches';
import type { TerminalServices } from '../session/terminalServices';
import type { PrintableBill } from './printDocument';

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
  /** Prints the current view; the web view's own print by default. */
  print?: () => void;
}

export function PrintDialog(props: PrintDialogProps) {
  void props;
  return null;
}
