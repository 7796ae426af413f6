// The shell's operations on window "main", and the title-bar rule shared by the top bar and the
// lock screen: a primary press outside any control drags the window once the pointer moves, a
// double-click toggles maximise, and a press within 350 ms of that maximise is ignored. Only in zantel's window; a browser
// tab (web bridge or plain) skips them. A failed operation is not shown: its rejection reaches
// the unhandled-rejection log.
import type { MouseEvent } from 'react';

import { isInWindow, windowOperation } from '../../api/shellApi';

const MAXIMIZE_GUARD_MS = 350;
const CONTROLS = 'a, button, input, select, textarea, [role="button"]';

export interface PressFacts {
  button: number;
  target: Element | null;
  now: number;
  lastMaximizeAt: number;
  inWindow: boolean;
}

export function pressStartsDrag({ button, target, now, lastMaximizeAt, inWindow }: PressFacts): boolean {
  if (button !== 0 || !inWindow) return false;
  if (now - lastMaximizeAt < MAXIMIZE_GUARD_MS) return false;
  return target?.closest(CONTROLS) == null;
}

let lastMaximizeAt = -Infinity;
// A press that may become a drag: the window moves once the pointer does, so that a double-click
// (two presses in place) reaches the page rather than the window's move.
let heldAt: { x: number; y: number } | null = null;
const MOVE_BEFORE_DRAG_PX = 3;

function dragIfMoved(event: MouseEvent) {
  if (!heldAt) return;
  if ((event.buttons & 1) === 0) {
    heldAt = null;
    return;
  }
  const moved = Math.max(Math.abs(event.clientX - heldAt.x), Math.abs(event.clientY - heldAt.y));
  if (moved < MOVE_BEFORE_DRAG_PX && event.type === 'mousemove') return;
  heldAt = null;
  windowOperation('start_dragging');
}

export const titleBarHandlers = {
  onMouseDown(event: MouseEvent) {
    const target = event.target instanceof Element ? event.target : null;
    const facts = { button: event.button, target, now: performance.now(), lastMaximizeAt, inWindow: isInWindow() };
    heldAt = pressStartsDrag(facts) ? { x: event.clientX, y: event.clientY } : null;
  },
  onMouseMove: dragIfMoved,
  onMouseLeave: dragIfMoved,
  onMouseUp() {
    heldAt = null;
  },
  onDoubleClick() {
    if (!isInWindow()) return;
    heldAt = null;
    lastMaximizeAt = performance.now();
    windowOperation('toggle_maximize');
  },
};
