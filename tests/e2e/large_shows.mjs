// Long shows written as show files, shaped as an imported play is: ten acts, each of scenes of
// 100 cues (the smallest show has one scene an act), every cue a line of a usual length.

import { writeFileSync } from 'node:fs';

export const CUES_PER_SCENE = 100;
const ACTS = 10;

export const largeCueText = (n) => `Cue ${n}: now is the winter of our discontent made glorious summer`;

/** Writes a show of `cues` cues (a multiple of 1,000) to `path`; answers the last cue's text. */
export function writeLargeShow(path, cues) {
  const scenesPerAct = cues / (ACTS * CUES_PER_SCENE);
  if (!Number.isInteger(scenesPerAct) || scenesPerAct < 1) throw new Error(`no show of ${cues} cues`);
  let n = 0;
  const sections = Array.from({ length: ACTS }, (_, a) => ({
    id: `act-${a + 1}`,
    title: `Act ${a + 1}`,
    cues: [],
    sections: Array.from({ length: scenesPerAct }, (_, s) => ({
      id: `act-${a + 1}-scene-${s + 1}`,
      title: `Act ${a + 1} Scene ${s + 1}`,
      sections: [],
      cues: Array.from({ length: CUES_PER_SCENE }, () => {
        n += 1;
        return { id: `cue-${n}`, text: largeCueText(n) };
      }),
    })),
  }));
  writeFileSync(path, JSON.stringify({
    format: 'kivo', version: 0, show: { title: `Long show of ${cues} cues`, description: '', sections },
  }));
  return largeCueText(cues);
}
