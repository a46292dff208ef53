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

/** A record of a tree in its place: `key` tells it apart from its siblings, `path` from every record. */
export interface TreePlace<T> {
  item: T;
  key: string;
  /** The keys from the top level down to this record, joined by "/". */
  path: string;
  /** Its place among its siblings: 0 for the first. */
  index: number;
  /** The places from the top level down to this one, which is the last. */
  chain: readonly TreePlace<T>[];
}

/**
 * Visits every record of a tree in order, each before the records inside it. `visit` answers
 * the records to visit inside the one it is given: its children, or null to pass them by.
 */
export function walkTree<T extends { id: string }>(
  items: readonly T[],
  visit: (place: TreePlace<T>) => readonly T[] | null,
): void {
  const walk = (list: readonly T[], parent: TreePlace<T> | null) => {
    const keys = keysById(list);
    list.forEach((item, index) => {
      const chain: TreePlace<T>[] = parent ? [...parent.chain] : [];
      const path = parent ? `${parent.path}/${keys[index]}` : keys[index];
      const place = { item, key: keys[index], path, index, chain };
      chain.push(place);
      const inside = visit(place);
      if (inside !== null && inside.length > 0) walk(inside, place);
    });
  };
  walk(items, null);
}
