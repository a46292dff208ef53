import { ChevronRightIcon, FolderIcon, ScrollIcon } from "lucide-react";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "@/components/ui/collapsible";
import { cn } from "@/lib/utils";
import { menuEntryClasses, SidebarMenuButton, SidebarMenuItem, SidebarMenuSub } from "@/sidebar/Sidebar";
import { keysById } from "@/screens/keys";
import type { OutlineItem } from "@/sidebar/sidebarTree";

export function SectionTreeItem({ item }: { item: OutlineItem }) {
  if (item.children === null) {
    return (
      <SidebarMenuItem data-screen-slot="outline-leaf">
        <div className={cn(menuEntryClasses, "cursor-default")}>
          <ScrollIcon aria-hidden />
          <span>{item.title}</span>
        </div>
      </SidebarMenuItem>
    );
  }
  const { title, children } = item;
  return (
    <SidebarMenuItem data-screen-slot="outline-parent">
      <Collapsible>
        <CollapsibleTrigger asChild>
          <SidebarMenuButton>
            {/* Turned by its own trigger's state: an open parent must not turn the closed entries inside it. */}
            <ChevronRightIcon aria-hidden className="transition-transform [[data-state=open]>&]:rotate-90" />
            <FolderIcon aria-hidden />
            <span>{title}</span>
          </SidebarMenuButton>
        </CollapsibleTrigger>
        <CollapsibleContent>
          <SidebarMenuSub>
            <SectionTreeItems items={children} />
          </SidebarMenuSub>
        </CollapsibleContent>
      </Collapsible>
    </SidebarMenuItem>
  );
}

export function SectionTreeItems({ items }: { items: readonly OutlineItem[] }) {
  const keys = keysById(items);
  return items.map((item, index) => <SectionTreeItem key={keys[index]} item={item} />);
}
