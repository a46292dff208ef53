import type { Show } from "@/store/show";

// Stand-in until the sidebar is built; App already hands it everything it needs.
export interface AppSidebarProps {
  show: Show;
  onNew: () => Promise<void>;
  onSave: () => Promise<void>;
  onSaveAs: () => Promise<void>;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
  onOpenLicenses: () => void;
  onOpenAbout: () => void;
  importDisabled: boolean;
}

export function AppSidebar(_props: AppSidebarProps) {
  return <nav data-slot="sidebar" aria-label="Sidebar" />;
}
