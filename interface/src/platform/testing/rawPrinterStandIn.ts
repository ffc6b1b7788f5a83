// The host's raw printer service for tests, over real TCP: a network printer is reached only
// when the terminal's setting names it (as the host checks), and queues are a map of jobs.
import net from 'node:net';
import type { NetworkPrinterAddress, RawPrinterService } from '../types';

export interface RawPrinterStandIn extends RawPrinterService {
  /** Raw jobs each installed queue received, in order. */
  queueJobs: Map<string, Uint8Array[]>;
}

export function createRawPrinterStandIn(
  networkPrinters: () => NetworkPrinterAddress[],
  queues: string[] = [],
  timeoutMs = 5000,
): RawPrinterStandIn {
  const queueJobs = new Map(queues.map((name) => [name, [] as Uint8Array[]]));
  const sendOverTcp = ({ host, port }: NetworkPrinterAddress, bytes: Uint8Array) => new Promise<void>((resolve, reject) => {
    const socket = net.connect({ host, port });
    socket.setTimeout(timeoutMs, () => socket.destroy(new Error(`The printer at ${host}:${port} did not answer within ${timeoutMs / 1000} s.`)));
    socket.once('error', (error) => reject(new Error(`The printer at ${host}:${port} cannot be reached: ${error.message}`)));
    socket.once('connect', () => socket.end(bytes));
    socket.once('close', (failed) => { if (!failed) resolve(); });
  });
  return {
    queueJobs,
    list: async () => ({ queues: [...queueJobs.keys()], network: networkPrinters() }),
    async send(target, bytes) {
      if ('queue' in target) {
        const jobs = queueJobs.get(target.queue);
        if (!jobs) throw new Error(`The printer "${target.queue}" is not installed on this computer.`);
        jobs.push(bytes.slice());
        return;
      }
      const allowed = networkPrinters().find((printer) => printer.port === target.port && printer.host.toLowerCase() === target.host.toLowerCase());
      if (!allowed) throw new Error(`printer address not allowed: ${target.host}:${target.port} is not one of this terminal's printers`);
      await sendOverTcp(allowed, bytes);
    },
  };
}
