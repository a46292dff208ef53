import { StrictMode, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { isDisplayWindow } from "@/app/roles";
import "@/index.css";

// A display window loads only what it shows, not the main window's screens.
const display = isDisplayWindow();
// The main window's lists and page draw their scrollbars themselves (index.css).
document.documentElement.dataset.window = display ? "display" : "main";
const page: Promise<ComponentType> = display
  ? import("@/app/DisplayWindow").then((module) => module.DisplayWindow)
  : import("@/App").then((module) => module.default);

const root = document.getElementById("root");
if (root) {
  void page.then((Page) =>
    createRoot(root).render(
      <StrictMode>
        <Page />
      </StrictMode>,
    ),
  );
}
