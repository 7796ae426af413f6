// Items read at an index the caller took from the list itself: a loop bound, a virtualiser counting the
// list, a length checked just before. A miss is a fault in the caller, so it throws rather than hand on
// undefined.
export function itemAt<T>(list: ArrayLike<T>, index: number): T {
  if (!Number.isInteger(index) || index < 0 || index >= list.length) {
    throw new RangeError(`no item ${index} in a list of ${list.length}`);
  }
  return list[index] as T;
}

export const firstItem = <T>(list: ArrayLike<T>): T => itemAt(list, 0);
export const lastItem = <T>(list: ArrayLike<T>): T => itemAt(list, list.length - 1);
