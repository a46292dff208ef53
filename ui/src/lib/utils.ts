import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Later conflicting utilities win, so a screen's class overrides a building block's own.
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
