import { ChevronRightIcon, FolderIcon, ScrollIcon } from "lucide-react";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "@/components/ui/collapsible";
import { cn } from "@/lib/utils";
import { menuEntryActiveClasses, menuEntryClasses, SidebarMenuButton, SidebarMenuItem, SidebarMenuSub } from "@/sidebar/Sidebar";
import type { OutlineItem } from "@/sidebar/sidebarTree";

export function SectionTreeItem({ item }: { item: OutlineItem }) {
  if (typeof item === "string") {
    return (
      <SidebarMenuItem data-slot="outline-leaf">
        <div className={cn(menuEntryClasses, "cursor-default")}>
          <ScrollIcon aria-hidden />
          <span>{item}</span>
        </div>
      </SidebarMenuItem>
    );
  }
  const [title, children] = item;
  return (
    <SidebarMenuItem data-slot="outline-parent">
      <Collapsible className="group/collapsible">
        <CollapsibleTrigger asChild>
          <SidebarMenuButton className={menuEntryActiveClasses}>
            <ChevronRightIcon
              aria-hidden
              className="transition-transform group-data-[state=open]/collapsible:rotate-90"
            />
            <FolderIcon aria-hidden />
            <span>{title}</span>
          </SidebarMenuButton>
        </CollapsibleTrigger>
        <CollapsibleContent>
          <SidebarMenuSub>
            {children.map((child, index) => (
              <SectionTreeItem key={index} item={child} />
            ))}
          </SidebarMenuSub>
        </CollapsibleContent>
      </Collapsible>
    </SidebarMenuItem>
  );
}
