// A network receipt printer of the tests' own: a TCP listener on loopback that keeps each
// connection's bytes as a job, with the time its first byte came.
import net from 'node:net';

export async function startNetworkPrinter() {
  const jobs = [];
  const server = net.createServer((socket) => {
    const job = { firstByteAt: 0, bytes: Buffer.alloc(0), done: false };
    jobs.push(job);
    socket.on('data', (chunk) => {
      job.firstByteAt ||= Date.now();
      job.bytes = Buffer.concat([job.bytes, chunk]);
    });
    socket.on('end', () => { job.done = true; socket.end(); });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, jobs, close: () => new Promise((resolve) => server.close(resolve)) };
}

/** A port nothing listens on: a printer that is switched off. */
export async function closedPort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

/** Adds a network printer on this port in the open print dialog; it becomes the receipt printer. */
export async function addNetworkPrinter(page, port, { fill, clickButton }, wait = { timeout: 20000 }) {
  await fill(page, 'Network printer address', '127.0.0.1');
  await fill(page, 'Port', String(port));
  await clickButton(page, 'Add printer');
  await page.waitForFunction((p) => document.querySelector('[role="dialog"]')?.innerText.includes(`tcp://127.0.0.1:${p}`), wait, port);
}
