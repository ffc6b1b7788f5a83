import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const buildDir = process.env.TAVORIN_BUILD_DIR ?? path.join(repoRoot, 'build');
export const hostBinary = path.join(buildDir, 'host', 'tavorin');
export const serviceBinary = path.join(buildDir, 'service', 'tavorin-service');
