import type { Section } from "@/store/show";
import { keysById } from "@/screens/keys";
import { SectionEditor } from "@/screens/SectionEditor";

export function SectionList({ sections, pendingId }: { sections: readonly Section[]; pendingId: string | null }) {
  const keys = keysById(sections);
  return (
    <div data-slot="section-list" className="flex flex-col gap-4">
      {sections.map((section, index) => (
        <SectionEditor key={keys[index]} section={section} startEditing={section.id === pendingId} />
      ))}
    </div>
  );
}
