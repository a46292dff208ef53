// Stand-in until the empty-show screen is built: it marks the screen's place in the window.
export interface EmptyShowScreenProps {
  onAddScene: () => void;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
}

export function EmptyShowScreen(_props: EmptyShowScreenProps) {
  return <section data-slot="empty-show-screen" aria-label="Start a new show" className="min-h-svh" />;
}
