import { PanelLeftIcon } from "lucide-react";
import { useId, type ComponentProps, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from "@/components/ui/sheet";
import { cn } from "@/lib/utils";
import { useSidebar } from "@/sidebar/SidebarProvider";

/** A fixed column on a wide window, a sheet from the left on a narrow one. */
export function Sidebar({ children }: { children: ReactNode }) {
  const { isMobile, state, openMobile, setOpenMobile } = useSidebar();

  if (isMobile) {
    return (
      <Sheet open={openMobile} onOpenChange={setOpenMobile}>
        <SheetContent
          side="left"
          showCloseButton={false}
          onEscapeKeyDown={keepWhileEditing}
          data-sidebar="sidebar"
          data-mobile="true"
          className="w-72 bg-sidebar p-0 text-sidebar-foreground sm:max-w-none"
        >
          <SheetHeader className="sr-only">
            <SheetTitle>Sidebar</SheetTitle>
            <SheetDescription>Displays the mobile sidebar.</SheetDescription>
          </SheetHeader>
          <div className="flex size-full flex-col">{children}</div>
        </SheetContent>
      </Sheet>
    );
  }

  return (
    <div data-slot="sidebar" data-sidebar="sidebar" data-state={state} className="group peer text-sidebar-foreground">
      <div
        data-slot="sidebar-gap"
        className="relative w-(--sidebar-width) bg-transparent transition-[width] duration-200 ease-linear group-data-[state=collapsed]:w-0"
      />
      <div
        data-slot="sidebar-container"
        className="fixed inset-y-0 left-0 z-10 flex h-svh w-(--sidebar-width) border-r border-sidebar-border transition-[left] duration-200 ease-linear group-data-[state=collapsed]:left-[calc(var(--sidebar-width)*-1)]"
      >
        <div data-slot="sidebar-inner" className="flex size-full flex-col bg-sidebar">
          {children}
        </div>
      </div>
    </div>
  );
}

// Escape in a field being edited cancels the edit (on its release); closing the panel under it
// would move the focus away, and the field would commit on the blur instead.
function keepWhileEditing(event: KeyboardEvent) {
  if (event.target instanceof Element && event.target.closest('[data-slot="inline-editor"][data-editing]')) {
    event.preventDefault();
  }
}

/** The strip along the sidebar's outer edge; when the sidebar is closed it lies at the window's left edge. */
export function SidebarRail() {
  const { toggleSidebar, isMobile } = useSidebar();
  if (isMobile) return null;
  return (
    <button
      type="button"
      data-slot="sidebar-rail"
      aria-label="Toggle Sidebar"
      title="Toggle Sidebar"
      tabIndex={-1}
      onClick={toggleSidebar}
      className="absolute inset-y-0 -right-2 z-20 w-4 cursor-ew-resize after:absolute after:inset-y-0 after:left-1/2 after:w-[2px] hover:after:bg-sidebar-border group-data-[state=collapsed]:-right-4"
    />
  );
}

/** The narrow window's way to the panel; a wide window has the rail instead. */
export function SidebarTrigger({ className }: { className?: string }) {
  const { toggleSidebar, isMobile } = useSidebar();
  if (!isMobile) return null;
  return (
    <Button data-screen-slot="sidebar-trigger" variant="ghost" size="icon-sm" className={className} onClick={toggleSidebar}>
      <PanelLeftIcon aria-hidden />
      <span className="sr-only">Toggle Sidebar</span>
    </Button>
  );
}

export function SidebarInset({ className, ...props }: ComponentProps<"main">) {
  return (
    <main
      className={cn("relative flex w-full min-w-0 flex-1 flex-col bg-background", className)}
      {...props}
      data-slot="sidebar-inset"
    />
  );
}

/**
 * A closed sidebar is out of view but still in the page: its controls take no focus and no
 * input (Tab passes them by, Enter cannot reach a hidden field). The rail stays usable.
 */
function useHidden(): boolean {
  const { isMobile, state } = useSidebar();
  return !isMobile && state === "collapsed";
}

export function SidebarHeader({ className, ...props }: ComponentProps<"div">) {
  const hidden = useHidden();
  return (
    <div inert={hidden} className={cn("flex flex-col gap-2 p-2", className)} {...props} data-slot="sidebar-header" />
  );
}

export function SidebarContent({ className, ...props }: ComponentProps<"div">) {
  const hidden = useHidden();
  // Positioned, so that the outline's entries measure their place in it.
  return (
    <div
      inert={hidden}
      className={cn("relative scrollbar-classic flex min-h-0 flex-1 flex-col gap-0 overflow-auto text-xs", className)}
      {...props}
      data-slot="sidebar-content"
    />
  );
}

export function SidebarGroup({ label, className, children }: { label: string; className?: string; children: ReactNode }) {
  const labelId = useId();
  return (
    <div
      role="group"
      aria-labelledby={labelId}
      data-slot="sidebar-group"
      className={cn("relative flex w-full min-w-0 flex-col px-2 py-1", className)}
    >
      <div id={labelId} data-slot="sidebar-group-label" className="flex h-8 shrink-0 items-center px-2 text-sidebar-foreground/70">
        {label}
      </div>
      {children}
    </div>
  );
}

export function SidebarMenu({ className, ...props }: ComponentProps<"ul">) {
  return <ul className={cn("flex w-full min-w-0 flex-col gap-1", className)} {...props} data-slot="sidebar-menu" />;
}

export function SidebarMenuItem({ className, ...props }: ComponentProps<"li">) {
  return <li className={cn("group/menu-item relative", className)} {...props} data-slot="sidebar-menu-item" />;
}

/** Shared look of every menu entry: a 2rem row with a 1rem icon and a label cut off with an ellipsis. */
export const menuEntryClasses =
  "flex h-8 w-full min-w-0 items-center gap-2 overflow-hidden rounded-md p-2 text-left text-xs outline-none ring-sidebar-ring focus-visible:ring-2 disabled:pointer-events-none disabled:opacity-50 [&>span:last-child]:truncate [&>svg]:size-4 [&>svg]:shrink-0";

export const menuEntryActiveClasses =
  "hover:bg-sidebar-accent hover:text-sidebar-accent-foreground active:bg-sidebar-accent active:text-sidebar-accent-foreground";

export function SidebarMenuButton({ className, ...props }: ComponentProps<"button">) {
  return (
    <button
      type="button"
      className={cn(menuEntryClasses, menuEntryActiveClasses, className)}
      {...props}
      data-slot="sidebar-menu-button"
    />
  );
}

export function SidebarMenuSub({ className, ...props }: ComponentProps<"ul">) {
  return (
    <ul
      className={cn("mx-3.5 flex min-w-0 flex-col gap-1 border-l border-sidebar-border px-2.5 py-0.5", className)}
      {...props}
      data-slot="sidebar-menu-sub"
    />
  );
}
