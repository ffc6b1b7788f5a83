// Identifiers minted on the terminal for work the billing service has not seen yet.
// Every temp id begins "temp-": that prefix is how the rest of the terminal tells an
// offline record from one the service knows.
import { platform } from '../platform';
import type { Platform } from '../platform';

type IdSources = Pick<Platform, 'now' | 'randomUuid'>;
export type RandomFraction = () => number;

/** The first base-36 digits of a random fraction (fewer when its expansion is shorter). */
function base36Digits(random: RandomFraction, count: number): string {
  return random().toString(36).slice(2, 2 + count);
}

function uuidOrNothing(sources: IdSources): string {
  try {
    return sources.randomUuid();
  } catch {
    return '';
  }
}

export function newQueueId(sources: IdSources = platform(), random: RandomFraction = Math.random): string {
  return uuidOrNothing(sources) || `q-${Math.trunc(sources.now())}-${base36Digits(random, 7)}`;
}

function newTempId(kind: 'cust' | 'prod' | 'var', sources: IdSources, random: RandomFraction): string {
  return `temp-${kind}-${Math.trunc(sources.now())}-${base36Digits(random, 5)}`;
}

export function isTempId(id: string): boolean {
  return id.startsWith('temp-');
}

export function newTempCustomerId(sources: IdSources = platform(), random: RandomFraction = Math.random): string {
  return newTempId('cust', sources, random);
}

/** A product added offline gets a product id and a variant id, made one after the other. */
export function newTempProductIds(
  sources: IdSources = platform(),
  random: RandomFraction = Math.random,
): { productId: string; variantId: string } {
  const productId = newTempId('prod', sources, random);
  const variantId = newTempId('var', sources, random);
  return { productId, variantId };
}
