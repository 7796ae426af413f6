import { describe, expect, it } from 'vitest';

import { type PressFacts, pressStartsDrag } from './windowActions';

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
