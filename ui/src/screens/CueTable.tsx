import { useState } from "react";
import { Table, TableBody } from "@/components/ui/table";
import type { Section } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { CueInsertButton } from "@/screens/CueInsertButton";
import { CueInsertRow } from "@/screens/CueInsertRow";
import { CueRow } from "@/screens/CueRow";
import { keysById } from "@/screens/keys";

export function CueTable({ section }: { section: Section }) {
  const addCue = useShowStore((state) => state.addCue);
  const [pendingId, setPendingId] = useState<string | null>(null);
  const insert = (position: number) => {
    const id = addCue(section.id, position);
    if (id !== null) setPendingId(id);
  };
  const keys = keysById(section.cues);
  return (
    <Table aria-label={`Cues of ${section.title}`}>
      <TableBody>
        {section.cues.map((cue, index) => (
          <CueRow
            key={keys[index]}
            cue={cue}
            startEditing={cue.id === pendingId}
            leading={<CueInsertButton position={index} onInsert={insert} />}
          />
        ))}
        <CueInsertRow position={section.cues.length} onInsert={insert} />
      </TableBody>
    </Table>
  );
}
