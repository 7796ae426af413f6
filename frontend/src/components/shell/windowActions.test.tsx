import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import * as shellApi from '../../api/shellApi';
import { type PressFacts, pressStartsDrag, titleBarHandlers } from './windowActions';

document.body.innerHTML = `
  <header id="bar">
    <span id="title">Dashboard</span>
    <a href="/assets"><span id="in-link">Assets</span></a>
    <button><svg id="in-button"></svg></button>
    <div role="button"><i id="in-role-button"></i></div>
    <input id="field" /><select id="choice"></select><textarea id="text"></textarea>
  </header>`;

const on = (id: string) => document.getElementById(id);
const press = (facts: Partial<PressFacts>) =>
  pressStartsDrag({ button: 0, target: on('title'), now: 10_000, lastMaximizeAt: -Infinity, inWindow: true, ...facts });

describe('drag decision', () => {
  it.each([
    ['a primary press on the bar', {}, true],
    ['on the bar itself', { target: on('bar') }, true],
    ['the middle button', { button: 1 }, false],
    ['the secondary button', { button: 2 }, false],
    ['inside a link', { target: on('in-link') }, false],
    ['inside a button', { target: on('in-button') }, false],
    ['inside a role=button element', { target: on('in-role-button') }, false],
    ['on an input', { target: on('field') }, false],
    ['on a select', { target: on('choice') }, false],
    ['on a text area', { target: on('text') }, false],
    ['349 ms after a maximise', { lastMaximizeAt: 10_000 - 349 }, false],
    ['350 ms after a maximise', { lastMaximizeAt: 10_000 - 350 }, true],
    ['outside the window', { inWindow: false }, false],
  ])('%s', (_, facts, drags) => {
    expect(press(facts)).toBe(drags);
  });
});

describe('the title bar in the window', () => {
  const gestures = {
    'a double-click in place': (bar: HTMLElement) => {
      for (const detail of [1, 2]) {
        fireEvent.mouseDown(bar, { button: 0, buttons: 1, detail, clientX: 50, clientY: 10 });
        fireEvent.mouseUp(bar, { button: 0, detail, clientX: 50, clientY: 10 });
      }
      fireEvent.doubleClick(bar, { button: 0, clientX: 50, clientY: 10 });
    },
    'a press that moves': (bar: HTMLElement) => {
      fireEvent.mouseDown(bar, { button: 0, buttons: 1, clientX: 50, clientY: 10 });
      fireEvent.mouseMove(bar, { buttons: 1, clientX: 51, clientY: 10 });
      fireEvent.mouseMove(bar, { buttons: 1, clientX: 60, clientY: 12 });
      fireEvent.mouseMove(bar, { buttons: 1, clientX: 90, clientY: 20 });
    },
    'a press that leaves the bar': (bar: HTMLElement) => {
      fireEvent.mouseDown(bar, { button: 0, buttons: 1, clientX: 50, clientY: 10 });
      fireEvent.mouseLeave(bar, { buttons: 1, clientX: 50, clientY: 50 });
    },
    'a click, then a move with no button held': (bar: HTMLElement) => {
      fireEvent.mouseDown(bar, { button: 0, buttons: 1, clientX: 50, clientY: 10 });
      fireEvent.mouseUp(bar, { button: 0, clientX: 50, clientY: 10 });
      fireEvent.mouseMove(bar, { buttons: 0, clientX: 90, clientY: 10 });
    },
  };

  it.each([
    ['a press that moves', ['start_dragging']],
    ['a press that leaves the bar', ['start_dragging']],
    ['a click, then a move with no button held', []],
    // last: the maximise holds the next presses off for a moment
    ['a double-click in place', ['toggle_maximize']],
  ] as const)('%s asks the window for %j', (gesture, calls) => {
    vi.spyOn(shellApi, 'isInWindow').mockReturnValue(true);
    const operation = vi.spyOn(shellApi, 'windowOperation').mockReturnValue();
    const { getByTestId } = render(<header data-testid="bar" {...titleBarHandlers} />);
    gestures[gesture](getByTestId('bar'));
    expect(operation.mock.calls.map(([name]) => name)).toEqual(calls);
  });
});
