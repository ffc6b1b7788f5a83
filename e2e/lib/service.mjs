// The real local billing service for a suite: its own database with demo data, a free port.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serviceBinary } from './paths.mjs';
import { serviceDatabase } from './serviceDatabase.mjs';

export const demoPassword = 'tavorin-demo';

/** Starts the program on the port (0: a free one) and answers the child and its origin once it listens. */
function launch(port, database, env, output, seed) {
  const child = spawn(serviceBinary, ['--port', String(port), ...database.arguments, '--seed', seed], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout.on('data', (chunk) => output.push(String(chunk)));
  child.stderr.on('data', (chunk) => output.push(String(chunk)));
  const origin = new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /listening on (http:\/\/\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`the local billing service exited with ${code}`)));
  });
  return { child, origin };
}

/** Options: seed, "demo" (the default) or "scale" (100,000 products and 20,000 customers). */
export async function startService(environment = {}, { seed = 'demo' } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-e2e-service-'));
  const database = serviceDatabase(folder);
  const databaseFile = database.location;
  const env = { ...process.env, TAVORIN_PASSWORD_HASH_COST: 'min', TAVORIN_DEMO_PASSWORD: demoPassword, ...environment };
  const output = [];
  let { child, origin } = launch(0, database, env, output, seed);
  const apiOrigin = await origin;
  const port = Number(new URL(apiOrigin).port);
  const exited = (process) => (process.exitCode === null && process.signalCode === null
    ? new Promise((resolve) => process.on('exit', resolve)) : Promise.resolve());
  return {
    apiBaseUrl: `${apiOrigin}/api`,
    /** The service's own database: its SQLite file, or its address on PostgreSQL. */
    databaseFile,
    /** "sqlite" or "postgresql". */
    engine: database.engine,
    /** The rows one statement answers from the service's database (none for a change), alike on both engines. */
    rows: database.rows,
    /** The SQL that reads one key of a JSON text column, as the engine spells it. */
    jsonField: database.jsonField,
    /** The folder of every file the service writes. */
    folder,
    /** What the service printed on its standard output and error. */
    output,
    /** Holds the service still: it keeps its connections but answers nothing, as a lost network would. */
    pause() {
      child.kill('SIGSTOP');
    },
    resume() {
      child.kill('SIGCONT');
    },
    /**
     * Ends the service with SIGKILL, as a power cut would, lets `change(databaseFile)` work on its
     * database, and starts it again on its port over that database. A service held by `pause` dies
     * without answering what was sent to it meanwhile.
     */
    async crashAndRestart(change = () => {}) {
      const gone = exited(child);
      child.kill('SIGKILL');
      await gone;
      await change(databaseFile);
      ({ child, origin } = launch(port, database, env, output, seed));
      await origin;
    },
    /**
     * Stops the service as a shutdown does, lets `change(databaseFile)` work on its database
     * while no process holds it, and starts it again on its port over that database. A service
     * held by `pause` runs again first, so it may still answer what was sent to it meanwhile.
     */
    async restartAfter(change) {
      const gone = exited(child);
      child.kill('SIGCONT');
      child.kill('SIGTERM');
      await gone;
      await change(databaseFile);
      ({ child, origin } = launch(port, database, env, output, seed));
      await origin;
    },
    /** Stops the service; its folder and database go too unless `keepFiles`, which leaves them to the caller. */
    async stop({ keepFiles = false } = {}) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGCONT');
        const gone = exited(child);
        child.kill('SIGTERM');
        await gone;
      }
      if (!keepFiles) {
        database.drop();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    },
  };
}
