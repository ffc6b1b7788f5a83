// A network receipt printer for tests: a TCP listener on 127.0.0.1 that records the bytes of
// each connection, as a printer on port 9100 would take them.
import net from 'node:net';

export interface NetworkPrinterListener {
  host: string;
  port: number;
  /** The bytes of each finished connection, in order. */
  jobs: Uint8Array[];
  /** Resolves once `count` jobs have arrived. */
  jobsReceived(count: number): Promise<Uint8Array[]>;
  close(): Promise<void>;
}

export async function startNetworkPrinterListener(): Promise<NetworkPrinterListener> {
  const jobs: Uint8Array[] = [];
  const waiting: (() => void)[] = [];
  const server = net.createServer((socket) => {
    const chunks: Buffer[] = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      jobs.push(new Uint8Array(Buffer.concat(chunks)));
      socket.end();
      waiting.splice(0).forEach((wake) => wake());
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as net.AddressInfo;
  return {
    host: '127.0.0.1',
    port,
    jobs,
    async jobsReceived(count) {
      while (jobs.length < count) await new Promise<void>((wake) => waiting.push(wake));
      return jobs;
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
