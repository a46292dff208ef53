import { PlusIcon } from "lucide-react";
import { useCallback, useState } from "react";
import { Button } from "@/components/ui/button";
import type { Show } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { InlineEditor } from "@/screens/InlineEditor";
import { ShowSections } from "@/screens/ShowSections";
import { SidebarTrigger } from "@/sidebar/Sidebar";

export function ShowEditor({ show }: { show: Show }) {
  const renameShow = useShowStore((state) => state.renameShow);
  const updateDescription = useShowStore((state) => state.updateDescription);
  const addScene = useShowStore((state) => state.addScene);
  const [pendingId, setPendingId] = useState<string | null>(null);
  const clearPending = useCallback(() => setPendingId(null), []);

  return (
    <div data-slot="show-editor" className="flex w-full flex-col gap-6 px-3 py-4 sm:px-6 md:px-10">
      <header className="mb-4 flex items-start gap-2 border-b p-4">
        <SidebarTrigger className="md:hidden" />
        <div className="flex min-w-0 flex-1 flex-col">
          <InlineEditor
            display={<h1>{show.title}</h1>}
            value={show.title}
            onUpdate={renameShow}
            className="text-2xl font-bold"
            emptyLabel="Show title"
          />
          <InlineEditor
            display={<p>{show.description}</p>}
            value={show.description}
            onUpdate={updateDescription}
            className="mt-2 max-w-[65ch] text-sm text-muted-foreground"
            emptyLabel="Show description"
          />
        </div>
      </header>
      <ShowSections sections={show.sections} pendingId={pendingId} onPendingShown={clearPending} />
      <Button variant="outline" className="w-fit" onClick={() => setPendingId(addScene())}>
        <PlusIcon aria-hidden />
        Add Scene
      </Button>
    </div>
  );
}
