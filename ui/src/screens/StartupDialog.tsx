import { FilePlusCornerIcon, FolderOpenIcon, ScanTextIcon } from "lucide-react";
import { useRef } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useShowStore } from "@/store/showStore";

export interface StartupDialogProps {
  onCreate: () => Promise<void>;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
}

/** Shown once per page until an action has ended or the operator dismisses it. */
export function StartupDialog({ onCreate, onOpen, onImport }: StartupDialogProps) {
  const initialized = useShowStore((state) => state.initialized);
  const setInitialized = useShowStore((state) => state.setInitialized);
  const newShowButton = useRef<HTMLButtonElement>(null);

  // Open and Import report their own failures and always resolve; a failed New keeps the
  // dialog up without a word, so the operator simply tries again.
  const run = (action: () => Promise<void>) => async () => {
    try {
      await action();
    } catch (failure) {
      console.error(failure);
      return;
    }
    setInitialized();
  };

  return (
    <Dialog open={!initialized} onOpenChange={(open) => !open && setInitialized()}>
      <DialogContent
        data-screen-slot="startup-dialog"
        // The primary action takes the first focus, so Enter starts a new show, not an import.
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          newShowButton.current?.focus();
        }}
      >
        <DialogHeader>
          <DialogTitle className="text-base">Welcome to kivo</DialogTitle>
          <DialogDescription>
            Start a new show for managing captions, open an existing show file, or import a script directly from a PDF.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={run(onImport)}>
            <ScanTextIcon aria-hidden />
            Import PDF
          </Button>
          <Button variant="outline" onClick={run(onOpen)}>
            <FolderOpenIcon aria-hidden />
            Open Show
          </Button>
          <Button ref={newShowButton} onClick={run(onCreate)}>
            <FilePlusCornerIcon aria-hidden />
            New Show
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
