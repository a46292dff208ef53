/** Holds the height of table rows that are not drawn; nothing when there are none. */
export function SpacerRow({ height, colSpan }: { height: number; colSpan?: number }) {
  if (height <= 0) return null;
  return (
    <tr data-slot="spacer-row" aria-hidden="true" style={{ height }}>
      <td colSpan={colSpan} className="p-0" />
    </tr>
  );
}
