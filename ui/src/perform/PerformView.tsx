// Stand-in until perform mode is built.
export function PerformView() {
  return <section data-slot="perform-view" aria-label="Perform" />;
}
