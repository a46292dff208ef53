/**
 * The text fields open for editing right now. Typing goes into a field's working text and
 * reaches the show only when the field commits, so whoever asks whether work would be lost
 * (closing the window, an import that ends) asks these fields too.
 */
export interface OpenField {
  /** The working text differs from what the show holds. */
  changed(): boolean;
  /** Writes the working text into the show and closes the field, as losing the focus does. */
  commit(): void;
}

const fields = new Set<OpenField>();

/** Counts `field` as open until the returned function is called. */
export function registerOpenField(field: OpenField): () => void {
  fields.add(field);
  return () => {
    fields.delete(field);
  };
}

/** Some open field holds text that the show does not. */
export function hasChangedFields(): boolean {
  for (const field of fields) if (field.changed()) return true;
  return false;
}

/** Commits every open field whose text the show does not hold yet; the others stay open. */
export function commitChangedFields(): void {
  for (const field of [...fields]) if (field.changed()) field.commit();
}
