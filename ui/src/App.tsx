import { lazy, Suspense, useEffect, useState } from "react";
import { isDisplayWindow } from "@/app/roles";
import { TooltipProvider } from "@/components/ui/tooltip";
import { useFileActions } from "@/hooks/useFileActions";
import { isQuestionOpen } from "@/lib/commands";
import { answerUnsavedChanges, QUESTION_OPEN } from "@/platform";
import { ImportOverlay } from "@/import/ImportOverlay";
import { DisplayWindow } from "@/app/DisplayWindow";
import { PerformView } from "@/perform/PerformView";
import { EmptyShowScreen } from "@/screens/EmptyShowScreen";
import { ShowEditor } from "@/screens/ShowEditor";
import { StartupDialog } from "@/screens/StartupDialog";
import { AppSidebar } from "@/sidebar/AppSidebar";
import { SidebarInset } from "@/sidebar/Sidebar";
import { SidebarProvider } from "@/sidebar/SidebarProvider";
import { commitChangedFields } from "@/store/openFields";
import { useShowStore } from "@/store/showStore";
import { ThemeProvider } from "@/theme/ThemeProvider";

// The licence texts and the build information are loaded when a sheet is first opened.
const LicensesSheet = lazy(() => import("@/about/LicensesSheet").then((module) => ({ default: module.LicensesSheet })));
const AboutSheet = lazy(() => import("@/about/AboutSheet").then((module) => ({ default: module.AboutSheet })));

export default function App() {
  // A window's label never changes, so neither does its role.
  const [display] = useState(() => isDisplayWindow());
  if (display) return <DisplayWindow />;
  return (
    <ThemeProvider defaultTheme="dark" storageKey="theme">
      <MainWindow />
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
  // Once opened, a sheet stays mounted, so that it can play its closing animation.
  const [licensesShown, setLicensesShown] = useState(false);
  const [aboutShown, setAboutShown] = useState(false);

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
          onOpenLicenses={() => {
            setLicensesShown(true);
            setLicensesOpen(true);
          }}
          onOpenAbout={() => {
            setAboutShown(true);
            setAboutOpen(true);
          }}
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
      <Suspense fallback={null}>
        {licensesShown ? <LicensesSheet open={licensesOpen} onOpenChange={setLicensesOpen} /> : null}
        {aboutShown ? <AboutSheet open={aboutOpen} onOpenChange={setAboutOpen} /> : null}
      </Suspense>
      {body}
      <ImportOverlay />
    </TooltipProvider>
  );
}
