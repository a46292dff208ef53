import { PlusIcon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { Section } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { CueTable } from "@/screens/CueTable";
import { DeleteButton } from "@/screens/DeleteButton";
import { InlineEditor } from "@/screens/InlineEditor";
import { SECTION_TITLE_LIMIT } from "@/screens/limits";
import { SectionList } from "@/screens/SectionList";
import { TooltipIconButton } from "@/screens/TooltipIconButton";

export function SectionEditor({ section, startEditing }: { section: Section; startEditing: boolean }) {
  const renameSection = useShowStore((state) => state.renameSection);
  const addChildScene = useShowStore((state) => state.addChildScene);
  const removeSection = useShowStore((state) => state.removeSection);
  const [pendingId, setPendingId] = useState<string | null>(null);
  const holdsCues = section.cues.length > 0;
  const hasChildren = section.sections.length > 0;
  const addChildLabel = `Add child scene to ${section.title}`;

  const addChild = () => {
    const id = addChildScene(section.id);
    if (id !== null) setPendingId(id);
  };

  return (
    <section data-slot="section-editor" aria-label={section.title} className="border-l border-border/50 pl-2 sm:pl-4">
      <div className="flex items-center gap-2">
        <InlineEditor
          display={<h2>{section.title}</h2>}
          value={section.title}
          onUpdate={(title) => renameSection(section.id, title)}
          maxLength={SECTION_TITLE_LIMIT}
          startEditing={startEditing}
          className="text-lg"
          emptyLabel="Section title"
        />
        {holdsCues ? (
          <Tooltip>
            <TooltipTrigger asChild>
              {/* A disabled button takes no pointer events; its wrapper keeps the tooltip. */}
              <span className="inline-flex" data-slot="add-child-disabled">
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
      {hasChildren ? <SectionList sections={section.sections} pendingId={pendingId} /> : <CueTable section={section} />}
    </section>
  );
}
