export declare const demoPassword: string;

export interface RunningService {
  apiBaseUrl: string;
  databaseFile: string;
  engine: "sqlite" | "postgresql";
  rows(statement: string): Record<string, unknown>[];
  jsonField(column: string, key: string): string;
  folder: string;
  output: string[];
  pause(): void;
  resume(): void;
  crashAndRestart(change?: (databaseFile: string) => void | Promise<void>): Promise<void>;
  restartAfter(change: (databaseFile: string) => void | Promise<void>): Promise<void>;
  stop(options?: { keepFiles?: boolean }): Promise<void>;
}

export declare function startService(environment?: Record<string, string>, options?: { seed?: "demo" | "scale" }): Promise<RunningService>;
