/*
 * The page's only door to the native shell. The shell injects, before the page loads:
 *
 *   window.__KIVO__ = {
 *     label: string,                                   // this web view's window label
 *     invoke(cmd: string, args: object): Promise<unknown>,
 *                                                      // resolves with the command's JSON answer,
 *                                                      // rejects with the failure message (a string)
 *     listen(event: string, handler: (e: { event: string, payload: unknown }) => void)
 *       : Promise<() => void>,                         // resolves once subscribed; call to unsubscribe
 *     emit(event: string, payload?: unknown): Promise<void>,   // broadcast to every window
 *     openUrl(url: string): Promise<void>,             // system browser / handler, within the opener scope
 *     message(text: string): Promise<void>,            // native message box; the page never waits for it
 *     answerUnsavedChanges(probe: () => CloseAnswer): void,
 *                                                      // asked when the window manager closes the
 *                                                      // window: would work be lost? (or "question-open":
 *                                                      // the page is asking already; the close is dropped)
 *   }
 *
 * and replaces window.alert with that same non-blocking message box.
 * Tests replace this module with a fake (src/test/fakePlatform.ts).
 */

export type UnlistenFn = () => void;

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface KivoBridge {
  label: string;
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: BridgeEvent) => void): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<void>;
  openUrl(url: string): Promise<void>;
  message(text: string): Promise<void>;
  answerUnsavedChanges?(probe: () => CloseAnswer): void;
}

/**
 * The page's answer when its window is closed: whether work would be lost, or
 * `QUESTION_OPEN` while a question of its own is on screen, so that the close asks nothing
 * over it and the window stays.
 */
export const QUESTION_OPEN = "question-open";
export type CloseAnswer = boolean | typeof QUESTION_OPEN;

declare global {
  interface Window {
    __KIVO__?: KivoBridge;
  }
}

export const MAIN_WINDOW_LABEL = "main";

function bridge(): KivoBridge {
  const found = window.__KIVO__;
  if (!found) throw new Error("The kivo shell bridge is not available");
  return found;
}

export function currentWindowLabel(): string {
  try {
    const label = bridge().label;
    return typeof label === "string" && label !== "" ? label : MAIN_WINDOW_LABEL;
  } catch {
    return MAIN_WINDOW_LABEL;
  }
}

// Every call outside the shell rejects rather than throws, so callers handle one kind of failure.
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await bridge().invoke(cmd, args)) as T;
}

export async function listen<T = unknown>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<UnlistenFn> {
  return bridge().listen(event, handler as (event: BridgeEvent) => void);
}

export function unlisten(stop: UnlistenFn): void {
  stop();
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  return bridge().emit(event, payload);
}

export async function openUrl(url: string): Promise<void> {
  return bridge().openUrl(url);
}

// Outside the shell (a plain browser) the browser's own alert is the message box.
export function showMessageBox(text: string): void {
  const kivo = window.__KIVO__;
  if (kivo && typeof kivo.message === "function") {
    void kivo.message(text).catch(() => undefined);
  } else {
    window.alert(text);
  }
}

// The shell asks before the window manager's close throws work away; outside it nothing asks.
export function answerUnsavedChanges(probe: () => CloseAnswer): void {
  const kivo = window.__KIVO__;
  if (kivo && typeof kivo.answerUnsavedChanges === "function") kivo.answerUnsavedChanges(probe);
}
