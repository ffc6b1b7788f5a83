// The real local billing service for a suite: its own database with demo data, a free port.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serviceBinary } from './paths.mjs';

export const demoPassword = 'tavorin-demo';

export async function startService(environment = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-e2e-service-'));
  const child = spawn(serviceBinary, ['--port', '0', '--db', path.join(folder, 'service.db'), '--seed', 'demo'], {
    env: { ...process.env, TAVORIN_PASSWORD_HASH_COST: 'min', TAVORIN_DEMO_PASSWORD: demoPassword, ...environment },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const origin = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /listening on (http:\/\/\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`the local billing service exited with ${code}`)));
  });
  return {
    apiBaseUrl: `${origin}/api`,
    /** The service's own database, for reading what reached it. */
    databaseFile: path.join(folder, 'service.db'),
    /** Holds the service still: it keeps its connections but answers nothing, as a lost network would. */
    pause() {
      child.kill('SIGSTOP');
    },
    resume() {
      child.kill('SIGCONT');
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGCONT');
        const exited = new Promise((resolve) => child.on('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}
