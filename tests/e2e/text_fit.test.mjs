// Whole texts, in Debian's chromium against the real zantel (web bridge): on every screen, in the five
// languages, at 1400 and 1000 px, no heading, title or label is cut short (an ellipsis, or text
// running past a box that hides it) on the hand-made portfolio of portfolio_seed.mjs.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { browserFlows, call as callZantel, lockScreen } from './harness.mjs';
import { seedPortfolio } from './portfolio_seed.mjs';

const flows = browserFlows({ reducedMotion: 'reduce' });
const WIDTHS = [1400, 1000];
const LANGUAGES = ['zh', 'en', 'zh-TW', 'ja', 'ko'];
// The lock screen's "Click to Enter" in a language.
const clickToEnter = (code) =>
  JSON.parse(readFileSync(new URL(`../../frontend/src/i18n/locales/${code}.json`, import.meta.url))).lockScreen.clickToEnter;

// Each screen's path, what shows once it is drawn, and the press that shows its other view.
const screens = (seeded) => [
  ['/', '[data-testid="net-worth-hero"] [data-testid="net-worth-value"]'],
  ['/assets', '[data-testid="summary-strip"]'],
  ['/assets', '[data-testid="asset-table"] [data-testid="asset-row"]', '[data-testid="view-table"]'],
  [`/assets/institutions/${seeded.institution.id}`, '[data-testid="institution-asset-list"]'],
  [`/assets/${seeded.growth.id}`, '[data-testid="asset-performance"]'],
  ['/snapshots', '[data-testid="snapshot-row"]'],
  ['/snapshots', '[data-testid="life-event-row"]', '[role="tab"]:last-child'],
  ['/tools', '[data-testid="tools-page"]'],
  ['/settings', '[data-testid="settings-page"]'],
  ['/help', '[data-testid="help-nav"]'],
];

// The texts the page shows cut: headings, table heads and labels whose text is wider than their box,
// and any element drawn with an ellipsis whose text does not fit.
function cutTexts() {
  const cut = [];
  const seen = new Set();
  const candidates = [
    ...document.querySelectorAll('h1, h2, h3, h4, [role="heading"], th, label, legend'),
    ...[...document.querySelectorAll('body *')].filter((element) => getComputedStyle(element).textOverflow === 'ellipsis'),
  ];
  for (const element of candidates) {
    if (seen.has(element)) continue;
    seen.add(element);
    const box = element.getBoundingClientRect();
    // Not drawn, or only for screen readers (a 1 px clipped box).
    if (box.width <= 1 || box.height <= 1 || element.closest('[aria-hidden="true"], .sr-only')) continue;
    const text = element.textContent.trim();
    if (text !== '' && element.scrollWidth > element.clientWidth + 1) {
      cut.push(`${element.tagName.toLowerCase()} "${text}" (${element.scrollWidth} > ${element.clientWidth})`);
    }
  }
  return cut;
}

// Two frames: the layout of a resize or a new screen is done and painted.
const settle = (page) =>
  page.evaluate(async () => {
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });

// Moves the page's router to `path` without a load (which would bring the lock screen back).
const navigate = (page, path) =>
  page.evaluate((to) => {
    window.history.pushState({}, '', to);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);

test('no title, heading or label is cut on any screen, at 1400 and 1000 px, in any language', async (t) => {
  const zantel = await flows.start();
  const seeded = await seedPortfolio((command, args) => callZantel(zantel, command, args));
  for (const code of LANGUAGES) {
    await t.test(code, async () => {
      const page = await flows.open(zantel, { stored: { 'zantel-language': code }, viewport: { width: 1400, height: 900 } });
      await lockScreen(page).getByRole('button', { name: clickToEnter(code) }).click();
      await lockScreen(page).waitFor({ state: 'detached' });
      const found = [];
      for (const [path, drawn, view] of screens(seeded)) {
        await navigate(page, path);
        if (view) await page.locator(view).click();
        await page.locator(drawn).first().waitFor();
        for (const width of WIDTHS) {
          await page.setViewportSize({ width, height: 900 });
          await settle(page);
          for (const text of await page.evaluate(cutTexts)) found.push(`${path} at ${width} px: ${text}`);
        }
      }
      assert.deepEqual(found, []);
      await page.closeAll();
    });
  }
});
