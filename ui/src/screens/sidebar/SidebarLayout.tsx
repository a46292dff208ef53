import type { ReactNode } from "react";

// Stand-in for the sidebar provider and the main area beside the sidebar.
export function SidebarProvider({ children }: { children: ReactNode }) {
  return <div data-slot="sidebar-wrapper" className="flex min-h-svh w-full">{children}</div>;
}

export function SidebarInset({ children }: { children: ReactNode }) {
  return <main data-slot="sidebar-inset" className="flex flex-1 flex-col">{children}</main>;
}
