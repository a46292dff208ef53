import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/utils";
import { registerOpenField } from "@/store/openFields";
import { useShowStore } from "@/store/showStore";

export interface InlineEditorProps {
  /** What is shown while not editing. */
  display: ReactNode;
  onUpdate: (text: string) => void;
  value: string;
  maxLength?: number;
  /** Text classes shared by the display and the input, so the input looks like the text it edits. */
  className?: string;
  startEditing?: boolean;
  /** Shown under the input while editing, from the working text. */
  extra?: (working: string) => ReactNode;
  /** Accessible name of the click area while the value is empty. */
  emptyLabel?: string;
  /** Editing ended by Enter, Escape or leaving the field (not by the field going out of view). */
  onEnd?: () => void;
}

/** A field opened on the show that is still the current one (no New, Open or Import since). */
const isCurrent = (opened: number | null) => opened !== null && opened === useShowStore.getState().documentRevision;

/** Click-to-edit text: Enter (on release) or leaving the field commits, Escape restores. */
export function InlineEditor({
  display,
  onUpdate,
  value,
  maxLength,
  className,
  startEditing = false,
  extra,
  emptyLabel,
  onEnd,
}: InlineEditorProps) {
  // The show a field was opened on (its `documentRevision`), null while closed. A field is open
  // only on the show it was opened on: a show that replaces it (New, Open, Import) ends the
  // field, and nothing typed into it reaches the new show.
  const documentRevision = useShowStore((state) => state.documentRevision);
  const [openedOn, setOpenedOn] = useState(() => (startEditing ? useShowStore.getState().documentRevision : null));
  const editing = openedOn === documentRevision;
  const [working, setWorking] = useState(value);
  // A new element opens with its text selected, so typing replaces the default title.
  const selectOnFocus = useRef(startEditing);
  // Enter and Escape end editing themselves; the blur that follows must not commit again.
  const ended = useRef(false);
  // Only a key pressed in the field ends it on release: the Enter that opened a field (on a
  // button or on the text) is released in the new field and must leave it open.
  const pressedHere = useRef(new Set<string>());

  // A long list stops drawing a row that is scrolled far out of view: an open field that goes
  // with it commits, as when it loses the focus. A remount on the same turn (React's strict
  // development mode) is no leaving.
  const latest = useRef({ openedOn, working, onUpdate });
  useEffect(() => {
    latest.current = { openedOn: editing ? openedOn : null, working, onUpdate };
  });
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const { openedOn: opened, working: text, onUpdate: update } = latest.current;
      if (opened === null || ended.current) return;
      queueMicrotask(() => {
        if (!mounted.current && isCurrent(opened)) update(text);
      });
    };
  }, []);

  const begin = () => {
    ended.current = false;
    pressedHere.current.clear();
    setWorking(value);
    setOpenedOn(useShowStore.getState().documentRevision);
  };

  const finish = (commit: boolean) => {
    if (ended.current) return;
    ended.current = true;
    if (commit && isCurrent(openedOn)) onUpdate(working);
    setOpenedOn(null);
    onEnd?.();
  };

  // Text typed but not committed yet counts as work that would be lost (the close question).
  useEffect(() => {
    if (!editing) return;
    return registerOpenField({ changed: () => working !== value, commit: () => finish(true) });
  });

  const onKeyUp = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!pressedHere.current.delete(event.key)) return;
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      finish(true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      finish(false);
    }
  };

  if (!editing) {
    return (
      <div
        role="button"
        tabIndex={0}
        data-slot="inline-editor"
        aria-label={value === "" ? emptyLabel : undefined}
        onClick={begin}
        onKeyDown={(event) => {
          if (event.key === "Enter" || event.key === " ") {
            event.preventDefault();
            begin();
          }
        }}
        className={cn("min-h-[1lh] w-full min-w-0 cursor-text rounded-sm outline-none focus-visible:ring-2 focus-visible:ring-ring/30", className)}
      >
        {display}
      </div>
    );
  }

  return (
    <div data-slot="inline-editor" data-editing="" className="flex w-full min-w-0 flex-col overflow-hidden">
      {/* The field is as wide as the place it stands in and scrolls its own text beyond that: a
          field as wide as a long text would widen its table past the window, and the window
          would scroll sideways after the caret, taking what lies under the field (the cue's
          length counter) out of sight. */}
      <div className={cn("grid min-w-0 grid-cols-[minmax(0,1fr)]", className)}>
        <span aria-hidden className="invisible col-start-1 row-start-1 w-0 min-w-full overflow-hidden whitespace-pre">
          {working === "" ? " " : working}
        </span>
        <Input
          autoFocus
          value={working}
          maxLength={maxLength}
          aria-label={emptyLabel}
          onChange={(event) => setWorking(event.target.value)}
          onKeyDown={(event) => pressedHere.current.add(event.key)}
          onKeyUp={onKeyUp}
          onBlur={() => finish(true)}
          onFocus={(event) => {
            if (selectOnFocus.current) event.target.select();
            selectOnFocus.current = false;
          }}
          className="col-start-1 row-start-1 h-auto rounded-none border-0 bg-transparent p-0 font-[inherit] text-[length:inherit] leading-[inherit] shadow-none focus-visible:ring-0 md:text-[length:inherit] md:leading-[inherit] dark:bg-transparent"
        />
      </div>
      {extra?.(working)}
    </div>
  );
}
