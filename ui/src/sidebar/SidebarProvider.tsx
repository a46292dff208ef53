import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { useIsMobile } from "@/sidebar/useIsMobile";

export interface SidebarContextValue {
  state: "expanded" | "collapsed";
  open: boolean;
  setOpen: (open: boolean) => void;
  openMobile: boolean;
  setOpenMobile: (open: boolean) => void;
  isMobile: boolean;
  toggleSidebar: () => void;
}

const SidebarContext = createContext<SidebarContextValue | null>(null);

export function useSidebar(): SidebarContextValue {
  const context = useContext(SidebarContext);
  if (!context) throw new Error("useSidebar must be used within a SidebarProvider.");
  return context;
}

// A field in the sidebar that is hidden (or unmounted with the narrow panel) would keep its
// working text out of sight or lose it; it ends as it does when it loses the focus, saved.
function endEditInSidebar(): void {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused.closest('[data-sidebar="sidebar"]')) focused.blur();
}

export function SidebarProvider({ children }: { children: ReactNode }) {
  const isMobile = useIsMobile();
  // Each mounting starts open (wide) and closed (narrow); nothing of it is kept anywhere.
  const [open, setOpen] = useState(true);
  const [openMobile, setOpenMobile] = useState(false);

  const toggleSidebar = useCallback(() => {
    endEditInSidebar();
    if (isMobile) setOpenMobile((was) => !was);
    else setOpen((was) => !was);
  }, [isMobile]);

  // Works whatever has the focus, text fields included; Shift+B is "B" and does nothing.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "b" && (event.metaKey || event.ctrlKey)) {
        event.preventDefault();
        toggleSidebar();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [toggleSidebar]);

  const value = useMemo<SidebarContextValue>(
    () => ({
      state: open ? "expanded" : "collapsed",
      open,
      setOpen,
      openMobile,
      setOpenMobile,
      isMobile,
      toggleSidebar,
    }),
    [open, openMobile, isMobile, toggleSidebar],
  );

  return (
    <SidebarContext.Provider value={value}>
      <div
        data-slot="sidebar-wrapper"
        className="flex min-h-svh w-full [--sidebar-width:16rem]"
      >
        {children}
      </div>
    </SidebarContext.Provider>
  );
}
