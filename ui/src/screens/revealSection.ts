import { createContext, useContext } from "react";

/**
 * Asks the editor's list to bring a section's title into view once the show holds it: a new
 * child scene is appended after its siblings, which may lie far below the drawn rows.
 */
export const RevealSectionContext = createContext<(sectionId: string) => void>(() => undefined);

export const useRevealSection = () => useContext(RevealSectionContext);
