import { PlusIcon } from "lucide-react";
import { TooltipIconButton } from "@/screens/TooltipIconButton";

export interface CueInsertProps {
  position: number;
  onInsert: (position: number) => void;
}

export function CueInsertButton({ position, onInsert }: CueInsertProps) {
  return (
    <TooltipIconButton
      icon={PlusIcon}
      tooltip="Add cue"
      label={`Insert cue at position ${position}`}
      size="icon-xs"
      onClick={() => onInsert(position)}
      className="shrink-0 text-muted-foreground hover:text-foreground"
    />
  );
}
