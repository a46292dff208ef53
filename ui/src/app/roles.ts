import { currentWindowLabel } from "@/platform";

export const DISPLAY_WINDOW_LABEL = "live-display";

export function isDisplayWindow(label: string = currentWindowLabel()): boolean {
  return label.startsWith(DISPLAY_WINDOW_LABEL);
}
