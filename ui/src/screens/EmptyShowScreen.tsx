import { CaptionsIcon, FolderOpenIcon, PlusIcon, ScanTextIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

export interface EmptyShowScreenProps {
  onAddScene: () => unknown;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
}

export function EmptyShowScreen({ onAddScene, onOpen, onImport }: EmptyShowScreenProps) {
  return (
    <section
      data-slot="empty-show-screen"
      aria-labelledby="empty-show-heading"
      className="flex min-h-svh items-center justify-center p-4"
    >
      <div className="flex max-w-sm flex-col items-center gap-6 text-center">
        <div className="flex size-12 items-center justify-center rounded-lg bg-muted">
          <CaptionsIcon aria-hidden />
        </div>
        <div>
          <h1 id="empty-show-heading" className="text-2xl font-bold">
            Start a new show
          </h1>
          <p className="mt-2 text-sm text-muted-foreground">
            Add a scene and create cues for captions, open an existing show file, or import a script directly from a PDF.
          </p>
        </div>
        <div className="flex flex-wrap justify-center gap-2">
          <Button onClick={() => onAddScene()}>
            <PlusIcon aria-hidden />
            Add Scene
          </Button>
          <Button variant="outline" onClick={() => void onImport()}>
            <ScanTextIcon aria-hidden />
            Import PDF
          </Button>
          <Button variant="outline" onClick={() => void onOpen()}>
            <FolderOpenIcon aria-hidden />
            Open Show
          </Button>
        </div>
      </div>
    </section>
  );
}
