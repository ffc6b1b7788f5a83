// The pure tests other parts of the terminal apply to a session: who may bill, which module
// family a code belongs to, and which of the three session states the terminal is in.

export interface SessionRecord {
  accessToken: string;
  refreshToken: string;
  role: string;
  storeId: string;
  storeName: string;
  moduleCode: string;
  /** The service's user record as received at sign-in. */
  user: SessionUser | null;
}

export type SessionUser = Record<string, unknown>;

export type SessionState = 'signedOut' | 'signedInWithoutWorkspace' | 'working';

const allowedRoles = new Set(['org_admin', 'org_user']);

export const garmentModuleCode = 'POS_GARMENT';

const universalModuleCodes = new Set([
  'POS_ALL_IN_ONE',
  'POS_UNIVERSAL',
  'POS_PHARMA',
  'POS_FOOTWEAR',
  'POS_ELECTRONICS',
  'POS_PATHLAB',
  'POS_MOBILE_STORE',
  'POS_COMPUTER_SHOP',
]);

export const deviceType = 'DESKTOP_TERMINAL';

// Roles and codes arrive as typed by people on the service: case is ignored, blanks are not.
export function isAllowedRole(role: string | null | undefined): boolean {
  return allowedRoles.has((role ?? '').toLowerCase());
}

/** The organisation's admin (its owner) sees what the terminals of its stores report. */
export function isOrganisationAdmin(role: string | null | undefined): boolean {
  return (role ?? '').toLowerCase() === 'org_admin';
}

export function isGarmentModule(moduleCode: string | null | undefined): boolean {
  return (moduleCode ?? '').toUpperCase() === garmentModuleCode;
}

export function isUniversalModule(moduleCode: string | null | undefined): boolean {
  return universalModuleCodes.has((moduleCode ?? '').toUpperCase());
}

export function getDeviceType(): string {
  return deviceType;
}

export function sessionIsSignedIn(session: SessionRecord): boolean {
  return session.accessToken !== '';
}

export function sessionHasWorkspace(session: SessionRecord): boolean {
  return session.storeId !== '' && session.moduleCode !== '';
}

export function sessionState(session: SessionRecord): SessionState {
  if (!sessionIsSignedIn(session)) return 'signedOut';
  return sessionHasWorkspace(session) ? 'working' : 'signedInWithoutWorkspace';
}
