export declare const demoPassword: string;

export interface RunningService {
  apiBaseUrl: string;
  stop(): Promise<void>;
}

export declare function startService(environment?: Record<string, string>): Promise<RunningService>;
