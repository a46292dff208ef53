import { ChevronDownIcon } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { LicenseText } from "@/about/LicenseText";
import type { LicenseEntry } from "@/about/types";
import { TableCell, TableRow } from "@/components/ui/table";
import { cn } from "@/lib/utils";

export function DependencyRow({ entry }: { entry: LicenseEntry }) {
  const [open, setOpen] = useState(false);
  const text = entry.licenseText;
  const expandable = text !== null;
  const toggle = () => setOpen((was) => !was);
  // Keyboard users open a row as they would click it.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    toggle();
  };

  return (
    <>
      <TableRow
        data-screen-slot="dependency-row"
        className={cn(expandable ? "cursor-pointer aria-expanded:bg-muted/50" : "hover:bg-transparent")}
        {...(expandable && { onClick: toggle, onKeyDown, tabIndex: 0, "aria-expanded": open })}
      >
        <TableCell className="font-medium">
          <span className="inline-flex items-center gap-1">
            {expandable && (
              <ChevronDownIcon
                aria-hidden
                data-slot="dependency-chevron"
                className={cn("size-3.5 shrink-0 transition-transform", open && "rotate-180")}
              />
            )}
            {entry.name}
          </span>
        </TableCell>
        <TableCell>{entry.version}</TableCell>
        <TableCell>{entry.license || "—"}</TableCell>
      </TableRow>
      {expandable && open && (
        <TableRow data-screen-slot="dependency-license" className="hover:bg-transparent">
          <TableCell colSpan={3} className="bg-muted/40 whitespace-normal">
            <div className="mb-2 font-mono text-xs text-muted-foreground">{entry.licenseFile}</div>
            <LicenseText text={text} className="max-h-64 bg-background" />
          </TableCell>
        </TableRow>
      )}
    </>
  );
}
