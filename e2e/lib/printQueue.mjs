// A real print queue for the tests: a CUPS scheduler of the test's own (its own folders and a
// socket of its own, never the machine's scheduler) whose queues write each job to a file, so
// what a printer would have been sent can be read back.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const CUPS_LIBRARY = '/usr/lib/cups';

/** Why a print queue cannot run on this machine, or null when it can. */
export function printQueueUnavailable() {
  if (process.getuid?.() !== 0) return 'a scheduler of our own needs root';
  for (const tool of ['/usr/sbin/cupsd', '/usr/sbin/lpadmin', '/usr/bin/lpstat']) if (!fs.existsSync(tool)) return `${tool} is not installed`;
  return null;
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, test, timeoutMs = 30000) {
  for (const start = Date.now(); Date.now() - start < timeoutMs; await wait(100)) if (test()) return;
  throw new Error(`the print queue never ${what}`);
}

export async function startPrintQueue() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-cups-'));
  fs.chmodSync(root, 0o755);
  const dir = (name, mode = 0o755) => { const p = path.join(root, name); fs.mkdirSync(p, { recursive: true }); fs.chmodSync(p, mode); return p; };
  const output = dir('out', 0o777);
  // The scheduler's programs are the system's, with one backend of our own that writes to a file.
  const bin = dir('bin');
  for (const entry of fs.readdirSync(CUPS_LIBRARY)) if (entry !== 'backend') fs.symlinkSync(path.join(CUPS_LIBRARY, entry), path.join(bin, entry));
  const backends = dir('bin/backend');
  for (const entry of fs.readdirSync(path.join(CUPS_LIBRARY, 'backend'))) fs.symlinkSync(path.join(CUPS_LIBRARY, 'backend', entry), path.join(backends, entry));
  fs.writeFileSync(path.join(backends, 'tofile'), [
    '#!/bin/sh',
    'if [ $# -eq 0 ]; then echo \'file tofile "Unknown" "Job to a file"\'; exit 0; fi',
    'out="${DEVICE_URI#tofile:}"',
    'if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi',
    'mv "$out.part" "$out"',
    // One line a job, so a test can count the jobs a queue took.
    'echo "$1" >> "$out.jobs"',
    '',
  ].join('\n'), { mode: 0o700 });
  const socket = path.join(root, 'cups.sock');
  fs.writeFileSync(path.join(root, 'cupsd.conf'), `Listen ${socket}\nLogLevel warn\nWebInterface No\nBrowsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n`);
  fs.writeFileSync(path.join(root, 'cups-files.conf'), [
    `ServerRoot ${root}`, `RequestRoot ${dir('spool')}`, `CacheDir ${dir('cache')}`, `StateDir ${dir('state')}`, `TempDir ${path.join(root, 'spool')}`,
    `ErrorLog ${path.join(dir('log'), 'error_log')}`, `AccessLog ${path.join(root, 'log', 'access_log')}`, `PageLog ${path.join(root, 'log', 'page_log')}`,
    `ServerBin ${bin}`, 'DataDir /usr/share/cups', '',
  ].join('\n'));
  const scheduler = spawn('/usr/sbin/cupsd', ['-f', '-c', path.join(root, 'cupsd.conf'), '-s', path.join(root, 'cups-files.conf')], { cwd: root, stdio: 'ignore' });
  const env = { ...process.env, CUPS_SERVER: socket };
  const stop = async () => {
    if (scheduler.exitCode === null) {
      const exited = new Promise((resolve) => scheduler.once('exit', resolve));
      scheduler.kill('SIGTERM');
      await exited;
    }
    fs.rmSync(root, { recursive: true, force: true });
  };
  try {
    await until('came up', () => fs.existsSync(socket));
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    /** Where a client finds this scheduler (the terminal reads it from ~/.cups/client.conf). */
    socket,
    /** Makes `home`'s programs print through this scheduler. */
    serve(home) {
      fs.mkdirSync(path.join(home, '.cups'), { recursive: true });
      fs.writeFileSync(path.join(home, '.cups', 'client.conf'), `ServerName ${socket}\n`);
    },
    /** Adds a queue whose jobs land in a file of its own; answers that file. */
    add(name) {
      const file = path.join(output, `${name}.pdf`);
      execFileSync('/usr/sbin/lpadmin', ['-p', name, '-E', '-v', `tofile:${file}`, '-m', 'raw'], { env, stdio: 'ignore' });
      return file;
    },
    /** How many jobs the queue writing to this file has taken. */
    jobs(file) {
      return fs.existsSync(`${file}.jobs`) ? fs.readFileSync(`${file}.jobs`, 'utf8').split('\n').filter(Boolean).length : 0;
    },
    /** Waits until every job has left the queues and its file is written. */
    async finished(file) {
      await until('finished the job', () => fs.existsSync(file)
        && execFileSync('/usr/bin/lpstat', ['-o'], { env, encoding: 'utf8' }).trim() === '');
    },
    stop,
  };
}
