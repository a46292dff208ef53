import { useEffect, useState } from "react";
import { isDisplayWindow } from "@/app/roles";
import { TooltipProvider } from "@/components/ui/tooltip";
import { useFileActions } from "@/hooks/useFileActions";
import { isQuestionOpen } from "@/lib/commands";
import { answerUnsavedChanges, QUESTION_OPEN } from "@/platform";
import { ImportOverlay } from "@/import/ImportOverlay";
import { LiveDisplayView } from "@/display/LiveDisplayView";
import { PerformView } from "@/perform/PerformView";
import { AboutSheet } from "@/about/AboutSheet";
import { LicensesSheet } from "@/about/LicensesSheet";
import { EmptyShowScreen } from "@/screens/EmptyShowScreen";
import { ShowEditor } from "@/screens/ShowEditor";
import { StartupDialog } from "@/screens/StartupDialog";
import { AppSidebar } from "@/sidebar/AppSidebar";
import { SidebarInset } from "@/sidebar/Sidebar";
import { SidebarProvider } from "@/sidebar/SidebarProvider";
import { commitChangedFields } from "@/store/openFields";
import { useShowStore } from "@/store/showStore";
import { ThemeProvider } from "@/theme/ThemeProvider";

export default function App() {
  // A window's label never changes, so neither does its role.
  const [display] = useState(() => isDisplayWindow());
  return (
    <ThemeProvider defaultTheme="dark" storageKey="theme">
      {display ? <LiveDisplayView /> : <MainWindow />}
    </ThemeProvider>
  );
}

function MainWindow() {
  const show = useShowStore((state) => state.show);
  const mode = useShowStore((state) => state.mode);
  const documentRevision = useShowStore((state) => state.documentRevision);
  const addScene = useShowStore((state) => state.addScene);
  const newShow = useShowStore((state) => state.newShow);
  const { handleNew, handleSave, handleSaveAs, handleLoad, handleImportPdf, isImporting } = useFileActions();
  const [licensesOpen, setLicensesOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);

  // Closing the main window asks the same question as New and Open when the show is dirty. Text
  // typed into an open field is work too: it is committed first, as losing the focus would.
  // While one of those questions is up, a close asks nothing over it and the window stays.
  useEffect(
    () =>
      answerUnsavedChanges(() => {
        if (isQuestionOpen()) return QUESTION_OPEN;
        commitChangedFields();
        return useShowStore.getState().isDirty;
      }),
    [],
  );

  let body;
  if (mode !== "edit") {
    body = <PerformView />;
  } else if (show.sections.length === 0) {
    body = <EmptyShowScreen onAddScene={addScene} onOpen={handleLoad} onImport={handleImportPdf} />;
  } else {
    body = (
      <SidebarProvider>
        <AppSidebar
          show={show}
          onNew={handleNew}
          onSave={handleSave}
          onSaveAs={handleSaveAs}
          onOpen={handleLoad}
          onImport={handleImportPdf}
          onOpenLicenses={() => setLicensesOpen(true)}
          onOpenAbout={() => setAboutOpen(true)}
          importDisabled={isImporting}
        />
        <SidebarInset>
          {/* A show that replaces another (New, Open, Import) gets editors of its own: no id
              pending from an add in the show before can open one of its fields. */}
          <ShowEditor key={documentRevision} show={show} />
        </SidebarInset>
      </SidebarProvider>
    );
  }

  return (
    <TooltipProvider delayDuration={0}>
      <StartupDialog onCreate={newShow} onOpen={handleLoad} onImport={handleImportPdf} />
      <LicensesSheet open={licensesOpen} onOpenChange={setLicensesOpen} />
      <AboutSheet open={aboutOpen} onOpenChange={setAboutOpen} />
      {body}
      <ImportOverlay />
    </TooltipProvider>
  );
}
