import { PlusIcon } from "lucide-react";
import { useCallback, useState } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { Section } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { CueTable } from "@/screens/CueTable";
import { DeleteButton } from "@/screens/DeleteButton";
import { rowDepth, type DrawnRow, type MeasureRow } from "@/screens/editorRows";
import { InlineEditor } from "@/screens/InlineEditor";
import { useRevealSection } from "@/screens/revealSection";
import { SECTION_TITLE_LIMIT } from "@/screens/limits";
import { SectionList } from "@/screens/SectionList";
import { TooltipIconButton } from "@/screens/TooltipIconButton";

export interface SectionEditorProps {
  section: Section;
  startEditing: boolean;
  /** The title's field, opened for the pending id, has been ended by the operator. */
  onShown: () => void;
  /** The section's drawn rows: its title row and those of its children or its cue table. */
  rows: readonly DrawnRow[];
  depth: number;
  measure: MeasureRow;
}

export function SectionEditor({ section, startEditing, onShown, rows, depth, measure }: SectionEditorProps) {
  const [pendingId, setPendingId] = useState<string | null>(null);
  const clearPending = useCallback(() => setPendingId(null), []);
  const hasChildren = section.sections.length > 0;
  const title = rows[0]?.kind === "title" && rowDepth(rows[0]) === depth ? rows[0] : null;
  const body = title ? rows.slice(1) : rows;

  let content = null;
  if (body.length > 0) {
    content = hasChildren ? (
      <SectionList rows={body} depth={depth + 1} pendingId={pendingId} onPendingShown={clearPending} measure={measure} />
    ) : (
      <CueTable section={section} rows={body} measure={measure} />
    );
  }

  return (
    <section data-slot="section-editor" aria-label={section.title} className="border-l border-border/50 pl-2 sm:pl-4">
      {title ? (
        <SectionTitleRow
          section={section}
          index={title.index}
          measure={measure}
          startEditing={startEditing}
          onShown={onShown}
          onChildAdded={setPendingId}
        />
      ) : null}
      {content}
    </section>
  );
}

interface SectionTitleRowProps {
  section: Section;
  index: number;
  measure: MeasureRow;
  startEditing: boolean;
  onShown: () => void;
  onChildAdded: (id: string) => void;
}

function SectionTitleRow({ section, index, measure, startEditing, onShown, onChildAdded }: SectionTitleRowProps) {
  const renameSection = useShowStore((state) => state.renameSection);
  const addChildScene = useShowStore((state) => state.addChildScene);
  const removeSection = useShowStore((state) => state.removeSection);
  const reveal = useRevealSection();
  const holdsCues = section.cues.length > 0;
  const hasChildren = section.sections.length > 0;
  const addChildLabel = `Add child scene to ${section.title}`;

  const addChild = () => {
    const id = addChildScene(section.id);
    if (id === null) return;
    onChildAdded(id);
    reveal(id);
  };

  return (
    <div ref={measure} data-index={index} className="flex items-center gap-2">
      <InlineEditor
        display={<h2>{section.title}</h2>}
        value={section.title}
        onUpdate={(title) => renameSection(section.id, title)}
        maxLength={SECTION_TITLE_LIMIT}
        startEditing={startEditing}
        // A pending title opens whenever its row is drawn until the operator ends it: a row
        // drawn for a moment while the list scrolls to it must not use it up.
        onEnd={startEditing ? onShown : undefined}
        className="text-lg"
        emptyLabel="Section title"
      />
      {holdsCues ? (
        <Tooltip>
          <TooltipTrigger asChild>
            {/* A disabled button takes no pointer events; its wrapper keeps the tooltip. */}
            <span className="inline-flex" data-screen-slot="add-child-disabled">
              <Button variant="ghost" size="icon-sm" aria-label={addChildLabel} disabled>
                <PlusIcon aria-hidden />
              </Button>
            </span>
          </TooltipTrigger>
          <TooltipContent>Scenes with cues cannot have child scenes</TooltipContent>
        </Tooltip>
      ) : (
        <TooltipIconButton icon={PlusIcon} tooltip="Add child scene" label={addChildLabel} onClick={addChild} />
      )}
      <DeleteButton
        itemName={section.title}
        confirm={holdsCues || hasChildren}
        onConfirm={() => removeSection(section.id)}
      />
    </div>
  );
}
