// Stand-in until the licences sheet is built.
export interface SheetToggleProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function LicensesSheet(_props: SheetToggleProps) {
  return null;
}
