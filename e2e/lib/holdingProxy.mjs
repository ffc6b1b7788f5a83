// A loopback proxy in front of the local billing service that holds the requests a test picks
// until it lets them go, as a slow network holds an upload; every other request passes through,
// after a delay each way when asked for one (a hosted service on a shop's broadband).
import http from 'node:http';

export async function startHoldingProxy(serviceBaseUrl) {
  const target = new URL(serviceBaseUrl);
  let shouldHold = () => false;
  let delayMs = 0;
  const later = (work) => (delayMs > 0 ? setTimeout(work, delayMs) : work());
  const held = [];
  const waiters = [];

  const server = http.createServer((request, response) => {
    const forward = () => later(() => {
      const upstream = http.request(
        { host: target.hostname, port: target.port, path: request.url, method: request.method, headers: request.headers },
        (answer) => later(() => {
          response.writeHead(answer.statusCode, answer.headers);
          answer.pipe(response);
        }),
      );
      upstream.on('error', () => response.destroy());
      request.pipe(upstream);
    });
    if (!shouldHold(request)) {
      forward();
      return;
    }
    held.push(forward);
    for (const waiter of waiters.splice(0)) waiter();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();

  return {
    apiBaseUrl: `http://127.0.0.1:${port}${target.pathname}`,
    /** From now on, requests for which `rule(request)` is true wait for `release()`. */
    hold(rule) {
      shouldHold = rule;
    },
    /** From now on, each request waits `ms` before it goes on, and its answer `ms` before it comes back. */
    delayEachWay(ms) {
      delayMs = ms;
    },
    /** Resolves once at least one request is held. */
    firstHeld() {
      return held.length > 0 ? Promise.resolve() : new Promise((resolve) => waiters.push(resolve));
    },
    /** Sends the held requests on and holds nothing more. */
    release() {
      shouldHold = () => false;
      for (const forward of held.splice(0)) forward();
    },
    stop() {
      this.release();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
