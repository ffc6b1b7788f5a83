// The business modules a store can bill with: how each is named and coloured on screen, and
// the route slug and business path its billing screens are known by. Codes are looked up
// trimmed and upper-cased, since they arrive as typed on the service.
import { isGarmentModule, isUniversalModule } from './sessionRules';

export type ModuleFamily = 'garments' | 'universal';

export interface ModuleInfo {
  label: string;
  family: ModuleFamily;
  /** Six-digit hex RGB; tints append two hex digits of alpha. */
  colour: string;
}

const catalogue: Record<string, ModuleInfo> = {
  POS_GARMENT: { label: 'Garments & Apparel', family: 'garments', colour: '#3b82f6' },
  POS_PHARMA: { label: 'Pharma POS', family: 'universal', colour: '#10b981' },
  POS_ALL_IN_ONE: { label: 'All-In-One POS', family: 'universal', colour: '#8b5cf6' },
  POS_UNIVERSAL: { label: 'All-In-One POS', family: 'universal', colour: '#8b5cf6' },
  POS_FOOTWEAR: { label: 'Footwear POS', family: 'universal', colour: '#f59e0b' },
  POS_ELECTRONICS: { label: 'Electronics POS', family: 'universal', colour: '#0ea5e9' },
  POS_PATHLAB: { label: 'PathLab Billing', family: 'universal', colour: '#14b8a6' },
  POS_MOBILE_STORE: { label: 'Mobile Store POS', family: 'universal', colour: '#2563eb' },
  POS_COMPUTER_SHOP: { label: 'Computer Shop POS', family: 'universal', colour: '#0891b2' },
};

const routeSlugs: Record<string, string> = {
  '': 'all-in-one',
  POS_ALL_IN_ONE: 'all-in-one',
  POS_UNIVERSAL: 'all-in-one',
  POS_PHARMA: 'pharma',
  POS_FOOTWEAR: 'footwear',
  POS_ELECTRONICS: 'electronics',
  POS_PATHLAB: 'pathlab',
  POS_MOBILE_STORE: 'mobile-store',
  POS_COMPUTER_SHOP: 'computer-shop',
};

function normalCode(moduleCode: string | null | undefined): string {
  return (moduleCode ?? '').trim().toUpperCase();
}

export function moduleInfo(moduleCode: string | null | undefined): ModuleInfo {
  const code = normalCode(moduleCode);
  return catalogue[code] ?? { label: code || 'Unknown Module', family: 'universal', colour: '#64748b' };
}

export function routeSlug(moduleCode: string | null | undefined): string {
  const code = normalCode(moduleCode);
  return routeSlugs[code] ?? code.replace(/^POS_/, '').toLowerCase();
}

export function universalModuleBase(moduleCode: string | null | undefined): string {
  return `/business/universal/${routeSlug(moduleCode)}`;
}

export function billingBusinessPath(moduleCode: string | null | undefined): string {
  return isGarmentModule(normalCode(moduleCode)) ? '/business/garments/billing' : `${universalModuleBase(moduleCode)}/billing`;
}

/** The billing route stands for the business path of the session's module; other paths are themselves. */
export function resolveRoute(path: string, sessionModuleCode: string): string {
  return path === '/billing' ? billingBusinessPath(sessionModuleCode) : path;
}

export function isGarmentContext(resolvedPath: string, sessionModuleCode: string): boolean {
  return resolvedPath.startsWith('/business/garments') || isGarmentModule(normalCode(sessionModuleCode));
}

export function isUniversalContext(resolvedPath: string, sessionModuleCode: string): boolean {
  if (isGarmentContext(resolvedPath, sessionModuleCode)) return false;
  const code = normalCode(sessionModuleCode);
  return code ? isUniversalModule(code) : true;
}
