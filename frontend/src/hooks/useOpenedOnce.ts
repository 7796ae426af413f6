// Whether `open` has ever held: for parts closed at start whose code loads at their first opening and
// which stay mounted after it (so that closing runs as before).
import { useState } from 'react';

export function useOpenedOnce(open: boolean): boolean {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open;
}
