import { memo, useEffect, useEffectEvent } from "react";
import { TableCell, TableRow } from "@/components/ui/table";
import { cn } from "@/lib/utils";
import type { Cue } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { CueInsertButton } from "@/screens/CueInsertButton";
import { DeleteButton } from "@/screens/DeleteButton";
import type { MeasureRow } from "@/screens/editorRows";
import { InlineEditor } from "@/screens/InlineEditor";
import { CUE_TEXT_LIMIT } from "@/screens/limits";

export interface CueRowProps {
  cue: Cue;
  /** The cue's place in its section; its leading button inserts there. */
  position: number;
  startEditing: boolean;
  /** The row has been shown with its field open. */
  onShown: () => void;
  onInsert: (position: number) => void;
  /** The row's number in the editor's column, which it is measured by. */
  index: number;
  measure: MeasureRow;
}

// Memoised: an edit of one cue draws that cue's row again, not every drawn row.
export const CueRow = memo(function CueRow({ cue, position, startEditing, onShown, onInsert, index, measure }: CueRowProps) {
  const updateCue = useShowStore((state) => state.updateCue);
  const removeCue = useShowStore((state) => state.removeCue);

  // A pending cue opens when its row is first drawn, and only then.
  const opened = useEffectEvent(() => {
    if (startEditing) onShown();
  });
  useEffect(() => opened(), []);

  return (
    <TableRow ref={measure} data-index={index} aria-rowindex={position + 1} data-screen-slot="cue-row">
      <TableCell className="px-2 py-0.5 font-mono text-xs break-words whitespace-normal">
        <div className="flex items-center gap-1">
          <div className="flex min-w-0 flex-1 items-center gap-1">
            <CueInsertButton position={position} onInsert={onInsert} />
            <InlineEditor
              display={<span className="whitespace-pre-wrap">{cue.text}</span>}
              value={cue.text}
              onUpdate={(text) => updateCue(cue.id, text)}
              startEditing={startEditing}
              emptyLabel="Cue text"
              extra={(working) => <CueCounter length={working.length} />}
            />
          </div>
          <DeleteButton
            itemName="cue"
            label="Remove cue"
            title="Remove cue?"
            description="Are you sure you want to remove this cue? This action cannot be undone."
            confirmLabel="Remove"
            confirm={cue.text.trim() !== ""}
            onConfirm={() => removeCue(cue.id)}
          />
        </div>
      </TableCell>
    </TableRow>
  );
});

// Counted in UTF-16 code units, as the input's own length is.
function CueCounter({ length }: { length: number }) {
  return (
    <span
      data-slot="cue-counter"
      className={cn("text-[10px] leading-none", length > CUE_TEXT_LIMIT ? "text-destructive" : "text-muted-foreground")}
    >
      {length} / {CUE_TEXT_LIMIT}
    </span>
  );
}
