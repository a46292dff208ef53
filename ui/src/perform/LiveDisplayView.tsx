// Stand-in until the display view is built: white on black, nothing shown yet.
export function LiveDisplayView() {
  return <main data-slot="live-display" className="min-h-svh bg-black text-white" />;
}
