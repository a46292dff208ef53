// Shared by the screen and sidebar tests: the real App on a given show.
import { render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import App from "@/App";
import type { Cue, Section, Show } from "@/store/show";
import { useShowStore } from "@/store/showStore";

export const cue = (id: string, text: string): Cue => ({ id, text });

export const section = (id: string, title: string, cues: Cue[] = [], sections: Section[] = []): Section => ({
  id,
  title,
  sections,
  cues,
});

/** The main window past its start dialog, showing `show`. */
export function renderEditor(show: Show) {
  useShowStore.setState({ show, initialized: true });
  const user = userEvent.setup();
  return { user, ...render(<App />) };
}

export const store = () => useShowStore.getState();
