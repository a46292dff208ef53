import { Table, TableBody } from "@/components/ui/table";
import { PerformCueRow } from "@/perform/PerformCueRow";
import { PerformDivider } from "@/perform/PerformDivider";
import type { PerformItem } from "@/perform/performList";

export interface PerformListProps {
  items: readonly PerformItem[];
  highlightIndex: number;
  onHighlight: (position: number) => void;
}

export function PerformList({ items, highlightIndex, onHighlight }: PerformListProps) {
  return (
    <div data-slot="perform-list" className="min-h-0 flex-1 overflow-y-auto">
      <Table aria-label="Cues">
        <TableBody>
          {items.map((item, position) =>
            item.type === "divider" ? (
              <PerformDivider key={position} title={item.sectionPath} />
            ) : (
              <PerformCueRow
                key={position}
                item={item}
                position={position}
                highlighted={position === highlightIndex}
                onHighlight={onHighlight}
              />
            ),
          )}
        </TableBody>
      </Table>
    </div>
  );
}
