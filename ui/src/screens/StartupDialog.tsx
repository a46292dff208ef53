// Stand-in until the start dialog is built; App already hands it its actions.
export interface StartupDialogProps {
  onCreate: () => Promise<void>;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
}

export function StartupDialog(_props: StartupDialogProps) {
  return null;
}
