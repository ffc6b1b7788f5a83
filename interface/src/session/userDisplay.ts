// How the signed-in user and the workspace are named in the page header.
import { moduleInfo } from './moduleCatalogue';
import type { SessionRecord, SessionUser } from './sessionRules';

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export function displayName(user: SessionUser | null): string {
  if (!user) return '';
  return text(user.name) || text(user.full_name) || text(user.email);
}

export function userInitials(user: SessionUser | null): string {
  if (!user) return '?';
  const words = displayName(user).trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  const initials = words.length >= 2 ? words[0][0] + words[1][0] : words[0].slice(0, 2);
  return initials.toUpperCase();
}

export function headerSubtitle(session: Pick<SessionRecord, 'storeName' | 'moduleCode'>): string {
  if (!session.storeName) return 'Desktop billing terminal';
  return session.moduleCode ? `${session.storeName} · ${moduleInfo(session.moduleCode).label}` : session.storeName;
}
