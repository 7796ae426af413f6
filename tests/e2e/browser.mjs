// Debian's chromium through playwright-core, and what the browser tests read of the page.
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // Each new context would load the address bar's pop-up page in a renderer of its own (1.5-2.5 s of
  // processor time), which a user's tab never pays for.
  '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup',
];

// chromium.sh joins that --disable-features with playwright's own instead of replacing it.
const executablePath = fileURLToPath(new URL('chromium.sh', import.meta.url));
const launchOptions = { executablePath, headless: true, args: CHROMIUM_FLAGS };

// One browser whose contexts (each with storage of its own) the tests open.
export const launchBrowser = () => chromium.launch(launchOptions);

// One browser with a profile folder (storage kept between its pages).
export const launchPersistentBrowser = (profile) => chromium.launchPersistentContext(profile, launchOptions);

// Makes every page of `context` start with `entries` in its local storage (set before any script).
export function seedLocalStorage(context, entries) {
  return context.addInitScript((seed) => {
    for (const [key, value] of Object.entries(seed)) localStorage.setItem(key, value);
  }, entries);
}

// The splash as the user sees it: its message, whether spinner and Retry show, and the busy flag.
export function splashState(page) {
  return page.evaluate(() => {
    const shown = (id) => {
      const element = document.getElementById(id);
      return element !== null && !element.hidden;
    };
    return {
      message: document.getElementById('startup-message')?.textContent,
      spinner: shown('startup-spinner'),
      retry: shown('startup-retry') ? document.getElementById('startup-retry').textContent : null,
      busy: document.getElementById('startup-splash')?.getAttribute('aria-busy'),
    };
  });
}

// The root element's language marks.
export function documentLanguage(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    cjk: document.documentElement.classList.contains('lang-cjk'),
    redUp: document.documentElement.classList.contains('pnl-red-up'),
  }));
}

// Matches a request or response of the page's call of `command`.
export const isCall = (command) => (message) => new URL(message.url()).pathname === `/ipc/${command}`;

// Holds every call of `command` until the returned function is called.
export async function holdCalls(page, command) {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route(`**/ipc/${command}`, async (route) => {
    await held;
    await route.continue();
  });
  return release;
}

// What the start-up gate shows once it lets the page through: the base-currency set-up, the lock
// screen or the shell.
const APPLICATION = '#currency-setup-title, [data-testid="lock-screen"], [data-testid="topbar"]';

export async function waitForApplication(page) {
  await page.locator('#startup-splash').waitFor({ state: 'detached' });
  // The shell is laid out but not shown beneath the lock screen of a page load.
  await page.locator(APPLICATION).filter({ visible: true }).first().waitFor();
}

// How many of those are shown (0 while the gate holds the page back).
export const applicationShown = (page) => page.locator(APPLICATION).count();
