// What the browser flow files share: one chromium per file, zantel on throw-away data folders (each
// stopped, its folder removed, after the file's tests), command calls that fail on a refusal, and
// pages opened past the start-up gate in English.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';

import { startZantel } from '../app/bridge_harness.mjs';
import { launchBrowser, seedLocalStorage, waitForApplication } from './browser.mjs';

// Calls a command through the harness; the answer parsed, or null when it is empty.
export async function call(zantel, command, args = {}) {
  const answer = await zantel.invoke(command, args);
  assert.equal(answer.status, 200, `${command}: ${answer.text}`);
  return answer.text === '' ? null : JSON.parse(answer.text);
}

// Registers the file's hooks. `start(options)` runs zantel (options as startZantel's); `open(zantel,
// { path, stored, viewport, reducedMotion, fixedTime, watch })` loads `path` in a browser context of its
// own whose local storage holds "en" and `stored`, its clock stopped at `fixedTime` when given, after
// handing the new page to `watch` (to observe its traffic from the first request), and resolves once the
// gate lets the page through; `page.closeAll()` ends the context. `defaults` are open's
// options for every page of the file; `zone` is the time zone (IANA name) zantel and the pages run in.
export function browserFlows({ zone, ...defaults } = {}) {
  let browser;
  const running = [];

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    for (const zantel of running) await zantel.stop();
  });

  return {
    async start(options = {}) {
      const zantel = await startZantel(zone ? { ...options, env: { TZ: zone, ...options.env } } : options);
      running.push(zantel);
      return zantel;
    },

    async open(zantel, options = {}) {
      const { path = '/', stored = {}, viewport = { width: 1400, height: 900 }, reducedMotion, fixedTime, watch } = {
        ...defaults,
        ...options,
      };
      const context = await browser.newContext({ viewport, reducedMotion, timezoneId: zone });
      await seedLocalStorage(context, { 'zantel-language': 'en', ...stored });
      const page = await context.newPage();
      page.closeAll = () => context.close();
      if (fixedTime) await page.clock.setFixedTime(fixedTime);
      watch?.(page);
      await page.goto(`http://127.0.0.1:${zantel.port}${path}${path.includes('?') ? '&' : '?'}token=${zantel.token}`);
      await waitForApplication(page);
      return page;
    },
  };
}

export const lockScreen = (page) => page.getByTestId('lock-screen');

// Passes the lock screen of a lock without password ("Click to Enter").
export async function clickToEnter(page) {
  await lockScreen(page).getByRole('button', { name: 'Click to Enter' }).click();
  await lockScreen(page).waitFor({ state: 'detached' });
}

// In-page navigation, as a link of the page would do it.
export async function visit(page, address) {
  await page.evaluate((target) => {
    window.history.pushState({}, '', target);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, address);
}

// Presses the action `testId` of the hover pill beside `owner`, shown by the pointer over it.
export async function hoverAction(page, owner, testId) {
  await owner.hover();
  await owner.locator('..').getByTestId(testId).first().click();
}
