import type { SheetToggleProps } from "@/screens/LicensesSheet";

// Stand-in until the about sheet is built.
export function AboutSheet(_props: SheetToggleProps) {
  return null;
}
