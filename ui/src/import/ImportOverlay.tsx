import { CircleAlert, X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { ProgressBar } from "@/components/ui/progress-bar";
import { useShowStore } from "@/store/showStore";

const PHASE_LABELS: Readonly<Record<string, string>> = {
  ocr: "Recognizing text",
  render: "Rendering pages",
  extract: "Extracting text",
  detect: "Detecting text layer",
  classify: "Structuring show",
};
const UNKNOWN_PHASE_LABEL = "Reading PDF";

const PANEL_SHADOW = "shadow-[0_10px_15px_-3px_rgb(0_0_0/0.1),0_4px_6px_-4px_rgb(0_0_0/0.1)]";

// One level above the dialogs, sheets and their overlays (all at 50), so an import started from
// the start dialog, or running under a sheet, stays in view.
const OVER_EVERY_MODAL = "z-[60]";

export function phaseLabel(phase: string | null): string {
  return (phase !== null && Object.hasOwn(PHASE_LABELS, phase) ? PHASE_LABELS[phase] : undefined) ?? UNKNOWN_PHASE_LABEL;
}

// Multiplying first keeps exact halves exact, and Math.round takes them upwards (3 of 8 is 38%).
export function importPercent(current: number, total: number): number {
  return total > 0 ? Math.round((current * 100) / total) : 0;
}

export function countText(current: number, total: number): string {
  return total > 0 ? `${current} of ${total}` : "";
}

/** The running import's progress panel at the top, or its failure at the bottom. */
export function ImportOverlay() {
  const status = useShowStore((state) => state.status);
  const phase = useShowStore((state) => state.phase);
  const current = useShowStore((state) => state.current);
  const total = useShowStore((state) => state.total);
  const error = useShowStore((state) => state.error);
  const dismissImportError = useShowStore((state) => state.dismissImportError);

  if (status === "error" && error) {
    return <ImportErrorAlert message={error} onDismiss={dismissImportError} />;
  }
  if (status !== "importing") return null;

  const count = countText(current, total);
  const detail = count ? `${phaseLabel(phase)} · ${count}` : phaseLabel(phase);
  return (
    <div
      data-slot="import-progress"
      aria-live="polite"
      className={`pointer-events-none fixed inset-x-0 top-0 ${OVER_EVERY_MODAL} flex justify-center px-4 pt-4`}
    >
      <div
        className={`pointer-events-none w-full max-w-md rounded-md border border-border bg-background/95 p-3 ${PANEL_SHADOW}`}
      >
        <div className="mb-2 flex items-center justify-between gap-3 text-sm">
          <span className="font-medium">Importing PDF</span>
          <span data-slot="import-progress-detail" className="text-muted-foreground tabular-nums">
            {detail}
          </span>
        </div>
        <ProgressBar value={importPercent(current, total)} aria-label="OCR import progress" />
      </div>
    </div>
  );
}

function ImportErrorAlert({ message, onDismiss }: { message: string; onDismiss: () => void }) {
  return (
    // The layer spans the window's width; only the alert itself may take clicks from what lies beside it.
    <div
      data-slot="import-error"
      className={`pointer-events-none fixed inset-x-0 bottom-4 ${OVER_EVERY_MODAL} flex justify-center px-4`}
    >
      <div
        role="alert"
        // The alert stands above an open sheet or dialog; a press on it is no press outside
        // them, which would close them with the error.
        onPointerDown={(event) => event.stopPropagation()}
        className={`pointer-events-auto flex w-full max-w-md items-start gap-3 rounded-md border border-destructive/50 bg-background p-3 text-sm text-foreground ${PANEL_SHADOW}`}
      >
        <CircleAlert className="mt-0.5 size-4 shrink-0 text-destructive" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <p className="font-semibold">Import failed</p>
          <p className="mt-1 break-words text-muted-foreground">{message}</p>
        </div>
        <Button
          variant="ghost"
          size="icon"
          className="size-7 shrink-0"
          aria-label="Dismiss error"
          onClick={onDismiss}
        >
          <X className="size-4" />
        </Button>
      </div>
    </div>
  );
}
