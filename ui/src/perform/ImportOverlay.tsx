// Stand-in until the import progress overlay is built.
export function ImportOverlay() {
  return null;
}
