export declare const demoPassword: string;

export interface RunningService {
  apiBaseUrl: string;
  databaseFile: string;
  pause(): void;
  resume(): void;
  stop(): Promise<void>;
}

export declare function startService(environment?: Record<string, string>): Promise<RunningService>;
