/** Cue length above which the cue editor's counter turns red; nothing stops a longer cue. */
export const CUE_TEXT_LIMIT = 128;

/** Section titles accept at most this many UTF-16 code units while being edited. */
export const SECTION_TITLE_LIMIT = 60;
