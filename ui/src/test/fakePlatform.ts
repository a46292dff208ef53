import type * as Platform from "@/platform";
import type { BridgeEvent } from "@/platform";

type Answer = (args: Record<string, unknown>) => unknown;

/** A native shell for tests: scripted command answers, broadcast events, recorded message boxes. */
export class FakeShell {
  /** null: the label cannot be read. */
  label: string | null = "main";
  calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  messages: string[] = [];
  emitted: BridgeEvent[] = [];
  openedUrls: string[] = [];
  /** What the page answers when the window manager closes its window; null until it says. */
  unsavedChanges: (() => Platform.CloseAnswer) | null = null;
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Set<(event: BridgeEvent) => void>>();

  /** How `cmd` answers from now on: a function of the arguments (it may throw or return a promise). */
  answer(cmd: string, answer: Answer): void {
    this.answers.set(cmd, answer);
  }

  callsOf(cmd: string): Array<Record<string, unknown>> {
    return this.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
  }

  /** Delivers an event to every page listener, as the shell's broadcast would. */
  broadcast(event: string, payload: unknown): void {
    for (const handler of this.listeners.get(event) ?? []) handler({ event, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  reset(): void {
    this.label = "main";
    this.calls = [];
    this.messages = [];
    this.emitted = [];
    this.openedUrls = [];
    this.unsavedChanges = null;
    this.answers.clear();
    this.listeners.clear();
  }

  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ cmd, args });
    const answer = this.answers.get(cmd);
    if (answer) return answer(args);
    return cmd === "confirm_discard_changes" ? true : null;
  }

  async listen(event: string, handler: (event: BridgeEvent) => void): Promise<() => void> {
    const set = this.listeners.get(event) ?? new Set();
    this.listeners.set(event, set);
    // A handler object of its own, so the same function may be subscribed twice.
    const entry = (e: BridgeEvent) => handler(e);
    set.add(entry);
    return () => set.delete(entry);
  }
}

export const fakeShell = new FakeShell();

export function createFakePlatform(actual: typeof Platform): typeof Platform {
  return {
    ...actual,
    currentWindowLabel: () => fakeShell.label ?? actual.MAIN_WINDOW_LABEL,
    invoke: ((cmd: string, args: Record<string, unknown> = {}) => fakeShell.invoke(cmd, args)) as typeof actual.invoke,
    listen: ((event: string, handler: (event: BridgeEvent) => void) =>
      fakeShell.listen(event, handler)) as typeof actual.listen,
    unlisten: (stop) => stop(),
    emit: async (event, payload) => {
      fakeShell.emitted.push({ event, payload });
    },
    openUrl: async (url) => {
      fakeShell.openedUrls.push(url);
    },
    showMessageBox: (text) => {
      fakeShell.messages.push(text);
    },
    answerUnsavedChanges: (probe) => {
      fakeShell.unsavedChanges = probe;
    },
  };
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

/** An answer that arrives when the test says so. */
export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
