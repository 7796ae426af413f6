// axe-core over every screen and dialog of the page, in the light and the dark theme, in Debian's
// chromium against the real zantel (web bridge) with a small seeded portfolio. A critical or serious
// violation of the WCAG 2.0-2.2 A/AA rules (and axe's best practices) fails; each one is printed
// with the screen, the theme and the element, and the counts by impact are printed for every run.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { browserFlows, call as callZantel, clickToEnter, hoverAction, lockScreen, visit } from './harness.mjs';
import { seedPortfolio } from './portfolio_seed.mjs';

const flows = browserFlows({ reducedMotion: 'reduce' });
const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];
const IMPACTS = ['critical', 'serious', 'moderate', 'minor'];
const DIALOG = '[role="dialog"], [role="alertdialog"]';

// Runs axe over `scope` (a selector; the whole document when absent) once the page has stopped
// moving; answers the violations, each with its elements. A screen fades in from a script that sets
// the opacity frame by frame, which no CSS animation lists: until it stands at full opacity, axe
// would measure its text blended into the background (an empty element, such as a focus guard, may
// stand invisible).
async function audit(page, scope) {
  await page.waitForFunction(
    () =>
      document.getAnimations().every((animation) => animation.playState !== 'running') &&
      [...document.querySelectorAll('[style*="opacity"]')].every(
        (element) => Number(element.style.opacity) === 1 || !element.hasChildNodes(),
      ),
    null,
    { polling: 'raf' },
  );
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(
    async ({ scope, tags }) => {
      const { violations } = await window.axe.run(scope ?? document, {
        runOnly: { type: 'tag', values: tags },
        // visible text that is not part of the accessible name (axe keeps this rule experimental)
        rules: { 'label-content-name-mismatch': { enabled: true } },
        resultTypes: ['violations'],
      });
      return violations.map(({ id, impact, help, nodes }) => ({
        id,
        impact,
        help,
        nodes: nodes.map((node) => ({ target: node.target.join(' '), summary: node.failureSummary.replace(/\s+/g, ' ') })),
      }));
    },
    { scope, tags: TAGS },
  );
}

const closeDialogs = async (page) => {
  for (let tries = 0; tries < 3 && (await page.locator(`${DIALOG}, [data-testid="inspector-sheet"]`).count()) > 0; tries += 1) {
    await page.keyboard.press('Escape');
    await page.waitForTimeout(50);
  }
};

const institutionPath = (seeded) => `/assets/institutions/${seeded.institution.id}`;
const assetRow = (page, name) => page.locator(`[data-testid="asset-row"][data-asset="${name}"]`);
const dialog = (page) => page.locator(DIALOG).first();

// Every screen and dialog: where it lives, what opens it, what is audited (`scope`) and what shows it is ready.
const VIEWS = [
  { name: 'dashboard', path: '/', ready: (page) => page.getByTestId('net-worth-hero') },
  { name: 'assets (groups)', path: '/assets', ready: (page) => page.getByTestId('institution-grid') },
  {
    name: 'assets (table)',
    path: '/assets',
    open: async (page) => {
      await page.getByTestId('view-table').click();
      await page.getByTestId('asset-table').getByText('Growth Share').waitFor();
    },
    after: (page) => page.getByTestId('view-group').click(),
  },
  { name: 'institution', path: institutionPath, ready: (page) => page.getByTestId('institution-page') },
  { name: 'asset detail', path: (s) => `/assets/${s.growth.id}`, ready: (page) => page.getByTestId('snapshot-form') },
  { name: 'snapshots', path: '/snapshots', ready: (page) => page.getByTestId('snapshot-table') },
  {
    name: 'snapshots: life events',
    path: '/snapshots',
    open: (page) => page.getByTestId('snapshots-page').getByRole('tab').nth(1).click(),
    ready: (page) => page.getByTestId('life-event-table'),
  },
  { name: 'tools', path: '/tools', ready: (page) => page.getByTestId('dcf-calculator') },
  { name: 'help', path: '/help', ready: (page) => page.getByTestId('help-page') },
  { name: 'settings: general', path: '/settings', ready: (page) => page.getByTestId('password-lock-card') },
  { name: 'settings: data', path: '/settings?tab=data', ready: (page) => page.getByTestId('backup-card') },
  { name: 'settings: advanced', path: '/settings?tab=advanced', ready: (page) => page.getByTestId('mcp-panel') },
  { name: 'not found', path: '/nowhere', ready: (page) => page.getByTestId('not-found-page') },
  {
    name: 'filter inspector',
    path: '/assets',
    open: (page) => page.getByTestId('inspector-trigger').click(),
    ready: (page) => page.getByTestId('inspector'),
    after: (page) => page.getByTestId('inspector-trigger').click(),
  },
  {
    name: 'dialog: add institution',
    path: '/assets',
    open: (page) => page.getByTestId('add-institution-card').click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: add asset',
    path: '/assets',
    open: (page) => page.getByTestId('toolbar-add-asset').click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: delete institution',
    path: '/assets',
    open: (page) => hoverAction(page, page.locator('[data-testid="institution-card"][data-institution="Harbour Bank"]'), 'card-delete'),
    scope: DIALOG,
  },
  {
    name: 'dialog: edit institution',
    path: institutionPath,
    open: (page) => page.getByRole('button', { name: 'Edit institution' }).click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: add category',
    path: institutionPath,
    open: (page) => page.getByTestId('institution-add-category').click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: edit category',
    path: institutionPath,
    open: async (page) => {
      const header = page.locator('[data-testid="category-header"][data-cat="Holdings"]');
      await header.hover();
      await header.locator('..').getByRole('button', { name: 'Edit Category' }).first().click();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: edit asset',
    path: institutionPath,
    open: async (page) => {
      await assetRow(page, 'Savings').hover();
      await assetRow(page, 'Savings').getByRole('button', { name: 'Edit' }).click();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: move category',
    path: institutionPath,
    open: (page) => hoverAction(page, page.locator('[data-testid="category-header"][data-cat="Holdings"]'), 'category-move'),
    scope: DIALOG,
  },
  {
    name: 'dialog: move assets',
    path: institutionPath,
    open: async (page) => {
      await page.getByTestId('institution-batch-toggle').click();
      await page.getByRole('checkbox', { name: 'Savings', exact: true }).check();
      await page.getByTestId('batch-move').click();
    },
    scope: DIALOG,
    after: (page) => page.getByTestId('institution-batch-toggle').click(),
  },
  {
    name: 'dialog: proceeds',
    path: (s) => `/assets/${s.growth.id}`,
    open: async (page) => {
      const form = page.getByTestId('snapshot-form');
      await form.getByTestId('snapshot-previous-value').waitFor();
      await form.getByTestId('snapshot-quantity').fill('0');
      await form.getByTestId('snapshot-save').click();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: life event',
    path: '/snapshots',
    open: async (page) => {
      await page.getByTestId('snapshots-page').getByRole('tab').nth(1).click();
      await page.getByTestId('add-life-event').click();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: edit life event',
    path: '/snapshots',
    open: async (page) => {
      await page.getByTestId('snapshots-page').getByRole('tab').nth(1).click();
      await page.getByTestId('life-event-row').first().getByRole('button', { name: 'Edit' }).click();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: command palette',
    path: '/',
    open: async (page) => {
      await page.getByTestId('command-palette-trigger').click();
      await page.getByTestId('command-palette').locator('input').fill('Gro');
      await page.getByTestId('palette-asset').first().waitFor();
    },
    scope: DIALOG,
  },
  {
    name: 'dialog: set password',
    path: '/settings',
    open: (page) => page.getByTestId('password-lock-card').getByRole('switch').click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: import backup',
    path: '/settings?tab=data',
    open: (page) => page.getByRole('button', { name: 'Import JSON' }).click(),
    scope: DIALOG,
  },
  {
    name: 'dialog: factory reset',
    path: '/settings?tab=advanced',
    open: (page) => page.getByRole('button', { name: 'Reset zantel' }).click(),
    scope: DIALOG,
  },
  {
    name: 'narrow window: menu sheet',
    path: '/assets',
    viewport: { width: 700, height: 900 },
    open: (page) => page.getByTestId('sidebar-mobile-trigger').click(),
    ready: (page) => page.getByTestId('sidebar-mobile-sheet'),
    scope: '[data-testid="sidebar-mobile-sheet"] aside',
  },
  { name: 'narrow window: assets', path: '/assets', viewport: { width: 700, height: 900 }, ready: (page) => page.getByTestId('institution-grid') },
];

const WIDE = { width: 1400, height: 900 };

// Audits every view in `theme`; answers [{ view, violations }].
async function auditTheme(zantel, seeded, theme) {
  const page = await flows.open(zantel, { path: '/', stored: { 'zantel-theme': theme }, viewport: WIDE });
  const found = [];
  await lockScreen(page).getByRole('button', { name: 'Click to Enter' }).waitFor();
  found.push({ view: 'lock screen', violations: await audit(page) });
  await clickToEnter(page);

  for (const view of VIEWS) {
    await page.setViewportSize(view.viewport ?? WIDE);
    const path = typeof view.path === 'function' ? view.path(seeded) : view.path;
    await visit(page, path);
    await page.waitForURL((url) => url.pathname + url.search === path);
    await page.locator('main, [data-testid="topbar"]').first().waitFor();
    await view.open?.(page);
    if (view.ready) await view.ready(page).first().waitFor();
    if (view.scope === DIALOG) await dialog(page).waitFor();
    found.push({ view: view.name, violations: await audit(page, view.scope) });
    await closeDialogs(page);
    await view.after?.(page);
  }
  await page.closeAll();
  return found;
}

// The base-currency set-up of a fresh data folder (before any screen).
async function auditSetup(theme) {
  const zantel = await flows.start();
  const page = await flows.open(zantel, { stored: { 'zantel-theme': theme } });
  await page.locator('#currency-setup-title').waitFor();
  const found = [{ view: 'currency set-up', violations: await audit(page) }];
  await page.closeAll();
  return found;
}

function tally(found) {
  const counts = Object.fromEntries(IMPACTS.map((impact) => [impact, { rules: 0, elements: 0 }]));
  for (const { violations } of found) {
    for (const { impact, nodes } of violations) {
      counts[impact].rules += 1;
      counts[impact].elements += nodes.length;
    }
  }
  return counts;
}

test('no screen or dialog has a critical or serious accessibility violation, light or dark', async () => {
  const zantel = await flows.start();
  const seeded = await seedPortfolio((command, args) => callZantel(zantel, command, args));
  const failures = [];
  for (const theme of ['light', 'dark']) {
    const found = [...(await auditSetup(theme)), ...(await auditTheme(zantel, seeded, theme))];
    const counts = tally(found);
    console.log(
      `axe, ${theme} theme, ${found.length} screens and dialogs: ` +
        IMPACTS.map((impact) => `${impact} ${counts[impact].rules} (${counts[impact].elements} elements)`).join(', '),
    );
    for (const { view, violations } of found) {
      for (const { id, impact, help, nodes } of violations) {
        const line = `${theme} · ${view} · ${impact} ${id}: ${help}`;
        if (process.env.ZANTEL_AXE_VERBOSE) console.log(`  ${line} (${nodes.length})`);
        if (impact !== 'critical' && impact !== 'serious') continue;
        failures.push([line, ...nodes.map((node) => `    ${node.target}: ${node.summary}`)].join('\n'));
      }
    }
  }
  assert.equal(failures.length, 0, `critical or serious violations:\n${failures.join('\n')}`);
});
