/** Holds the height of table rows that are not drawn; nothing when there are none. */
export function SpacerRow({ height, colSpan }: { height: number; colSpan?: number }) {
  if (height <= 0) return null;
  return (
    <tr data-slot="spacer-row" aria-hidden="true" style={{ height }}>
      <td colSpan={colSpan} className="p-0" />
    </tr>
  );
}

/** Holds the height of list entries that are not drawn; nothing when there are none. */
export function Spacer({ as: Tag = "div", height }: { as?: "div" | "li"; height: number }) {
  if (height <= 0) return null;
  return <Tag data-spacer aria-hidden="true" style={{ height }} />;
}
