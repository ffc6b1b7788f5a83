// A TCP relay between the terminal and the service that can drop connections mid-body, as a
// network that fails during an upload does: asked to cut, it passes the next POST request's
// head and the first bytes of its body, then closes both sides without an answer.
import net from 'node:net';

/** Relays 127.0.0.1:(free port) to the target port; `origin` is its own address. */
export async function startCuttingProxy(targetPort) {
  let cutsLeft = 0;
  let bodyBytes = 0;
  let cutsDone = 0;
  const sockets = new Set();

  const server = net.createServer((client) => {
    const upstream = net.connect(targetPort, '127.0.0.1');
    sockets.add(client);
    sockets.add(upstream);
    const drop = () => {
      client.destroy();
      upstream.destroy();
    };
    client.on('close', () => {
      sockets.delete(client);
      upstream.destroy();
    });
    upstream.on('close', () => {
      sockets.delete(upstream);
      client.destroy();
    });
    client.on('error', drop);
    upstream.on('error', drop);
    upstream.on('data', (chunk) => client.write(chunk));

    // 'pass' relays; 'head' holds a POST whose head is still arriving; 'body' counts down.
    let state = 'pass';
    let head = '';
    let budget = 0;
    client.on('data', (chunk) => {
      let data = chunk;
      if (state === 'pass' && cutsLeft > 0) {
        const at = data.indexOf('POST ');
        if (at >= 0) {
          cutsLeft -= 1;
          upstream.write(data.subarray(0, at));
          data = data.subarray(at);
          state = 'head';
          head = '';
          budget = bodyBytes;
        }
      }
      if (state === 'head') {
        const before = head.length;
        head += data.toString('latin1');
        const end = head.indexOf('\r\n\r\n');
        if (end < 0) {
          upstream.write(data);
          return;
        }
        const headBytes = end + 4 - before;
        upstream.write(data.subarray(0, headBytes));
        data = data.subarray(headBytes);
        state = 'body';
      }
      if (state === 'body') {
        const sent = data.subarray(0, budget);
        budget -= sent.length;
        if (budget > 0) {
          upstream.write(sent);
          return;
        }
        upstream.write(sent, () => {
          cutsDone += 1;
          drop();
        });
        state = 'cut';
        return;
      }
      if (state === 'pass') upstream.write(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    /** Cuts the next `count` POST requests after `afterBodyBytes` bytes of their body. */
    cut(count, afterBodyBytes) {
      cutsLeft = count;
      bodyBytes = Math.max(1, afterBodyBytes);
    },
    /** How many requests have been cut so far. */
    get cuts() {
      return cutsDone;
    },
    /** Whether cuts asked for are still to come. */
    get cutting() {
      return cutsLeft > 0;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
