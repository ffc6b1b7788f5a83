// The services the desktop host offers the interface, as the rest of the interface sees them.
// Real implementations talk to the host over the bridge; tests hand in stand-ins.

/** A value bound to a "?" placeholder or read back from a row. */
export type SqlValue = string | number | boolean | null;
export type SqlRow = Record<string, string | number | null>;

export interface SqlService {
  /** Opens (creating when missing) "sqlite:{file}" in the per-user data directory; answers the database id. */
  open(connection: string): Promise<string>;
  /** Runs one statement; answers [rows affected, last inserted row id]. */
  execute(database: string, statement: string, values?: SqlValue[]): Promise<[number, number]>;
  /**
   * Runs one writing statement once per list of values in one transaction: all rows are written
   * or, on the first failure, none. Answers [rows affected, last inserted row id].
   */
  executeBatch(database: string, statement: string, rows: SqlValue[][]): Promise<[number, number]>;
  select(database: string, statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
  close(database: string): Promise<void>;
}

export interface HttpRequestDescription {
  method: string;
  url: string;
  headers: [string, string][];
  body?: Uint8Array | null;
  /** Milliseconds to wait for the response to start. */
  connectTimeout?: number;
}

export interface HttpResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  /** Null when the status carries no body (101, 103, 204, 205, 304). */
  bodyId: number | null;
}

export interface HttpService {
  startRequest(request: HttpRequestDescription): Promise<number>;
  sendRequest(requestId: number): Promise<HttpResponseHead>;
  /** The next chunk followed by the marker byte 0, or the single marker byte 1 once the body is exhausted. */
  readBody(bodyId: number): Promise<Uint8Array>;
  cancelRequest(requestId: number): Promise<void>;
  cancelBody(bodyId: number): Promise<void>;
}

/** The platform's protected credential store. */
export interface CredentialService {
  /** Null when no secret of that name is stored. */
  read(name: string): Promise<string | null>;
  write(name: string, secret: string): Promise<void>;
  delete(name: string): Promise<void>;
}

/** Durable per-user key/value storage: a value is safe on disk when write resolves. */
export interface DurableStorage {
  readAll(): Promise<Record<string, string>>;
  write(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
}

/** What a print asks of the host's printer: the page is the paper the document was laid out on. */
export interface PrintJob {
  pageWidthMm: number;
  pageHeightMm: number;
  /** An installed printer; none: the system's default, or the one chosen in the dialog. */
  printerName?: string;
  copies?: number;
  /** Shows the system print dialog first. */
  showDialog?: boolean;
  /** Writes the page as a PDF of this bare file name into the terminal's folder of printed bills instead. */
  pdfFileName?: string;
  /** The page margin of that PDF: a printer takes it from the page's print styles, a PDF from here. */
  pdfMarginMm?: number;
}

export interface PrintOutcome {
  /** False when the cashier closed the system dialog without printing. */
  printed: boolean;
  /** The printer that took the document. */
  printerName?: string;
  /** Where the PDF was written, for a PDF. */
  file?: string;
}

/** The printers installed on this machine, and printing the window's page on one of them. */
export interface PrinterService {
  list(): Promise<{ printers: string[]; defaultPrinter: string }>;
  /** Resolves once the printer has the document. */
  print(job: PrintJob): Promise<PrintOutcome>;
}

/** A printer that takes raw commands: an installed queue, or a network printer of the terminal's settings. */
export type RawPrinterTarget = { queue: string } | { host: string; port: number };

export interface NetworkPrinterAddress {
  host: string;
  port: number;
}

/** Sends receipt printer commands, untouched, to a printer this terminal may use. */
export interface RawPrinterService {
  /** The installed queues and the network printers of the terminal's settings. */
  list(): Promise<{ queues: string[]; network: NetworkPrinterAddress[] }>;
  /** Resolves once the printer (or its queue) has every byte; fails with the printer's error within 5 s. */
  send(target: RawPrinterTarget, bytes: Uint8Array): Promise<void>;
}

export interface Platform {
  /** True inside the desktop host; outside it the offline cache behaves as "no database". */
  hasHost: boolean;
  sql: SqlService | null;
  http: HttpService | null;
  credentials: CredentialService | null;
  storage: DurableStorage | null;
  /** Absent outside the host (and in tests that print nothing): the web view's own print then. */
  printer?: PrinterService | null;
  /** Absent outside the host: receipts then print as pages only. */
  rawPrinter?: RawPrinterService | null;
  /** Milliseconds since the epoch. */
  now(): number;
  randomUuid(): string;
}
