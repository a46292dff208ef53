import { ChevronRightIcon, FolderIcon, ScrollIcon } from "lucide-react";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "@/components/ui/collapsible";
import { Spacer } from "@/components/ui/spacer-row";
import { useVirtualRows } from "@/hooks/useVirtualRows";
import { cn } from "@/lib/utils";
import { outlineDepth, outlineRows, type OutlinePlace, type OutlineRow } from "@/sidebar/outlineRows";
import { menuEntryClasses, SidebarMenu, SidebarMenuButton, SidebarMenuItem, SidebarMenuSub } from "@/sidebar/Sidebar";
import type { OutlineItem } from "@/sidebar/sidebarTree";

type DrawnOutlineRow = OutlineRow & { index: number };
type Measure = (element: Element | null) => void;

// First guess only: every entry is measured once it is drawn (2rem and its share of the gaps).
const ENTRY_HEIGHT = 36;

/**
 * The outline of the show's sections, every entry closed at first. Only the entries in and near
 * the sidebar's visible part are drawn, each in the lists and collapsibles of its parents, as
 * though the whole outline were there; spacers above and below hold the room of the others.
 */
export function SectionOutline({ items }: { items: readonly OutlineItem[] }) {
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = useCallback(
    (path: string) =>
      setOpen((was) => {
        const next = new Set(was);
        if (!next.delete(path)) next.add(path);
        return next;
      }),
    [],
  );
  const rows = useMemo(() => outlineRows(items, open), [items, open]);

  const getItemKey = useCallback((index: number) => rows[index]?.chain.at(-1)?.path ?? index, [rows]);
  const { list, items: virtual, above, below, measure } = useVirtualRows<HTMLUListElement>({
    count: rows.length,
    estimateSize: () => ENTRY_HEIGHT,
    getItemKey,
    scroller: (outline) => outline?.closest('[data-slot="sidebar-content"]') ?? null,
  });
  const drawn: DrawnOutlineRow[] = virtual.map((item) => ({ ...rows[item.index], index: item.index }));

  return (
    <SidebarMenu ref={list} className="gap-0">
      <Spacer as="li" height={above} />
      <SectionTreeItems rows={drawn} depth={0} open={open} onToggle={toggle} measure={measure} />
      <Spacer as="li" height={below} />
    </SidebarMenu>
  );
}

interface TreeProps {
  depth: number;
  open: ReadonlySet<string>;
  onToggle: (path: string) => void;
  measure: Measure;
}

/** The drawn entries of one list: one item per entry that has rows drawn. */
export function SectionTreeItems({ rows, ...tree }: TreeProps & { rows: readonly DrawnOutlineRow[] }) {
  const items: ReactNode[] = [];
  let i = 0;
  while (i < rows.length) {
    const place = rows[i].chain[tree.depth];
    let end = i + 1;
    while (end < rows.length && rows[end].chain[tree.depth] === place) end += 1;
    items.push(<SectionTreeItem key={place.key} place={place} rows={rows.slice(i, end)} {...tree} />);
    i = end;
  }
  return items;
}

/** The room a row takes besides its entry, so that its measured height is all of it. */
function Spaced({ row, measure, children }: { row: DrawnOutlineRow; measure: Measure; children: ReactNode }) {
  return (
    <div ref={measure} data-index={row.index} style={{ paddingTop: row.spaceAbove, paddingBottom: row.spaceBelow }}>
      {children}
    </div>
  );
}

export function SectionTreeItem({ place, rows, ...tree }: TreeProps & { place: OutlinePlace; rows: readonly DrawnOutlineRow[] }) {
  const { item } = place;
  const own = rows[0] && outlineDepth(rows[0]) === tree.depth ? rows[0] : null;
  if (item.children === null) {
    return (
      <SidebarMenuItem data-screen-slot="outline-leaf">
        {own ? (
          <Spaced row={own} measure={tree.measure}>
            <div className={cn(menuEntryClasses, "cursor-default")}>
              <ScrollIcon aria-hidden />
              <span>{item.title}</span>
            </div>
          </Spaced>
        ) : null}
      </SidebarMenuItem>
    );
  }
  const inside = own ? rows.slice(1) : rows;
  return (
    <SidebarMenuItem data-screen-slot="outline-parent">
      <Collapsible open={tree.open.has(place.path)} onOpenChange={() => tree.onToggle(place.path)}>
        {own ? (
          <Spaced row={own} measure={tree.measure}>
            <CollapsibleTrigger asChild>
              <SidebarMenuButton>
                {/* Turned by its own trigger's state: an open parent must not turn the closed entries inside it. */}
                <ChevronRightIcon aria-hidden className="transition-transform [[data-state=open]>&]:rotate-90" />
                <FolderIcon aria-hidden />
                <span>{item.title}</span>
              </SidebarMenuButton>
            </CollapsibleTrigger>
          </Spaced>
        ) : null}
        <CollapsibleContent>
          <SidebarMenuSub className="gap-0 py-0">
            <SectionTreeItems rows={inside} {...tree} depth={tree.depth + 1} />
          </SidebarMenuSub>
        </CollapsibleContent>
      </Collapsible>
    </SidebarMenuItem>
  );
}
