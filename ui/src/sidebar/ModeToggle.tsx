import { PenIcon, PlayIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { useShowStore } from "@/store/showStore";

export function ModeToggle() {
  const mode = useShowStore((state) => state.mode);
  const setMode = useShowStore((state) => state.setMode);
  const editing = mode === "edit";
  return (
    <Button
      variant="outline"
      aria-label={editing ? "Switch to perform mode" : "Switch to edit mode"}
      onClick={() => setMode(editing ? "perform" : "edit")}
    >
      {editing ? <PlayIcon aria-hidden /> : <PenIcon aria-hidden />}
      {editing ? "Perform" : "Edit"}
    </Button>
  );
}
