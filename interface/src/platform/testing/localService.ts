// Starts the real local billing service for a test file: its own database in a temporary
// folder, the demo seed, a free loopback port.
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export interface LocalService {
  baseUrl: string;
  stop(): Promise<void>;
}

const repoRoot = path.resolve(__dirname, '..', '..', '..', '..');

export function serviceBinary(): string {
  const buildDir = process.env.TAVORIN_BUILD_DIR ?? path.join(repoRoot, 'build');
  return path.join(buildDir, 'service', 'tavorin-service');
}

export async function startLocalService(environment: Record<string, string> = {}): Promise<LocalService> {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-service-'));
  const child: ChildProcess = spawn(serviceBinary(), ['--port', '0', '--db', path.join(folder, 'service.db'), '--seed', 'demo'], {
    env: { ...process.env, TAVORIN_PASSWORD_HASH_COST: 'min', ...environment },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const baseUrl = await new Promise<string>((resolve, reject) => {
    let text = '';
    child.stdout!.on('data', (chunk) => {
      text += String(chunk);
      const found = /listening on (http:\/\/\S+)/.exec(text);
      if (found) resolve(`${found[1]}/api`);
    });
    child.on('exit', (code) => reject(new Error(`the local billing service exited with ${code}`)));
    child.on('error', reject);
  });
  return {
    baseUrl,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.on('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}
