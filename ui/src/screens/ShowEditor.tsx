import type { Show } from "@/store/show";

// Stand-in until the show editor is built.
export interface ShowEditorProps {
  show: Show;
}

export function ShowEditor({ show }: ShowEditorProps) {
  return <section data-slot="show-editor" aria-label={show.title || "Show editor"} />;
}
