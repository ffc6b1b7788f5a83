// Who is syncing: this terminal's device id and the workspace of the session. The service
// keys a device's invoice numbers and download runs on the id, so every device request
// carries it in a header as well as in its body or query.
import type { RequestOptions } from '../session/apiClient';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';

export interface DeviceContext {
  deviceId: string;
  /** The session's store id; empty without a workspace. */
  orgId: string;
  moduleCode: string;
}

export function deviceContext(): DeviceContext {
  const { storeId, moduleCode } = readSession();
  return { deviceId: getOrCreateDeviceId(), orgId: storeId, moduleCode };
}

export function hasWorkspace(context: DeviceContext): boolean {
  return context.orgId !== '' && context.moduleCode !== '';
}

export function deviceRequest(context: DeviceContext, options: RequestOptions = {}): RequestOptions {
  return { ...options, headers: { ...options.headers, 'x-desktop-device-id': context.deviceId } };
}

/** The `data` of the service's answer envelope, or an empty record when it has none. */
export function answerData(body: unknown): Record<string, unknown> {
  const data = typeof body === 'object' && body !== null ? (body as Record<string, unknown>).data : undefined;
  return typeof data === 'object' && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
}
