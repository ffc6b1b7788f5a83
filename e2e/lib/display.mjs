// A private X display for the tests: Xvfb picks a free display number and reports it.
import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  const display = `:${number}`;
  return {
    display,
    /** Runs an X client on this display and answers its output. */
    async run(command, ...args) {
      const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: display } });
      return stdout.trim();
    },
    xdotool(...args) {
      return this.run('xdotool', ...args);
    },
    async stop() {
      xvfb.kill('SIGTERM');
      await new Promise((resolve) => (xvfb.exitCode !== null ? resolve() : xvfb.on('exit', resolve)));
    },
  };
}
