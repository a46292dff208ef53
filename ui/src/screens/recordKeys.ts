/**
 * React keys for records by id. Ids are not checked for uniqueness anywhere, so a repeated id
 * gets its occurrence number; the first keeps the bare id, which keeps editors stable.
 */
export function keysById(items: ReadonlyArray<{ id: string }>): string[] {
  const seen = new Map<string, number>();
  return items.map(({ id }) => {
    const count = seen.get(id) ?? 0;
    seen.set(id, count + 1);
    return count === 0 ? id : `${id}#${count}`;
  });
}
