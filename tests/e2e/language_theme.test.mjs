// The page's start in each stored language and theme, in Debian's chromium against the real zantel
// (web bridge, throw-away data folder). Each case runs in a browser context of its own, so its
// local storage starts with exactly what the case stores.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startZantel } from '../app/bridge_harness.mjs';
import {
  documentLanguage,
  holdCalls,
  launchBrowser,
  seedLocalStorage,
  splashState,
  waitForApplication,
} from './browser.mjs';

let zantel;
let browser;

before(async () => {
  zantel = await startZantel();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await zantel?.stop();
});

// A page in a fresh context whose local storage holds `stored`.
async function newPage(stored = {}) {
  const context = await browser.newContext();
  await seedLocalStorage(context, stored);
  const page = await context.newPage();
  page.closeAll = () => context.close();
  return page;
}

const address = () => `http://127.0.0.1:${zantel.port}/?token=${zantel.token}`;

const LOADING = {
  zh: '正在加载，请稍候…',
  en: 'Loading, please wait…',
  'zh-TW': '正在載入，請稍候…',
  ja: '読み込み中です。しばらくお待ちください…',
};

// A translation table's chunk: the language's code and the build's 8-character content hash.
const TABLE_CHUNK = /^\/assets\/(zh|en|zh-TW|ja|ko)-[\w-]{8}\.js$/;

test('the stored language marks the page, fetches its tables and words the splash; the first start stores none', async (t) => {
  // tables: the languages whose translation tables the page fetches (the lookup chain's, no other).
  const cases = [
    { stored: null, lang: 'zh', cjk: true, redUp: true, loading: LOADING.zh, tables: ['en', 'zh'] },
    { stored: 'en', lang: 'en', cjk: false, redUp: false, loading: LOADING.en, tables: ['en'] },
    { stored: 'zh-TW', lang: 'zh-TW', cjk: true, redUp: true, loading: LOADING['zh-TW'], tables: ['en', 'zh', 'zh-TW'] },
    { stored: 'ja', lang: 'ja', cjk: true, redUp: false, loading: LOADING.ja, tables: ['en', 'ja'] },
    { stored: 'zh-CN', lang: 'zh-CN', cjk: false, redUp: true, loading: LOADING.zh, tables: ['en', 'zh'] },
  ];
  for (const { stored, lang, cjk, redUp, loading, tables } of cases) {
    await t.test(`stored ${stored ?? 'nothing'}`, async () => {
      const page = await newPage(stored === null ? {} : { 'zantel-language': stored });
      const fetchedTables = new Set();
      page.on('request', (request) => {
        const table = TABLE_CHUNK.exec(new URL(request.url()).pathname);
        if (table) fetchedTables.add(table[1]);
      });
      const release = await holdCalls(page, 'get_base_currency');
      const asked = page.waitForRequest((request) => request.url().endsWith('/ipc/get_base_currency'));
      await page.goto(address());
      await asked;
      assert.deepEqual(await documentLanguage(page), { lang, cjk, redUp });
      await page.locator('#startup-message', { hasText: /./ }).waitFor();
      assert.deepEqual(await splashState(page), { message: loading, spinner: true, retry: null, busy: 'true' });
      release();
      await waitForApplication(page);
      assert.equal(await page.evaluate(() => localStorage.getItem('zantel-language')), stored);
      assert.deepEqual([...fetchedTables].sort(), tables);
      await page.closeAll();
    });
  }
});

test("the main script with the first screen's code loads beside the splash's paint, in a few requests; the application waits for it", async () => {
  const page = await newPage({ 'zantel-language': 'en' });
  // The page's animation frames are held until released, so the splash's paint never completes.
  await page.addInitScript(() => {
    const held = [];
    const deliver = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => held.push(callback);
    window.releaseFrames = () => {
      window.requestAnimationFrame = deliver;
      for (const callback of held.splice(0)) deliver(callback);
    };
  });
  const logged = [];
  const scripts = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.includes('/ipc/shell%3Alog.write')) logged.push(request);
    // A chunk's name without the build's content hash.
    if (pathname.endsWith('.js')) scripts.push(pathname.replace(/-[\w-]{8}\.js$/, ''));
  });
  const main = page.waitForEvent('requestfinished', (request) =>
    new URL(request.url()).pathname.startsWith('/assets/main-'),
  );
  await page.goto(address());
  await main;
  // The main script's first act, "Application started" in the program's log, waits for the frames.
  assert.equal(logged.length, 0);
  await page.locator('#startup-message', { hasText: /./ }).waitFor();
  assert.deepEqual(await splashState(page), { message: LOADING.en, spinner: true, retry: null, busy: 'true' });
  await page.evaluate(() => window.releaseFrames());
  await waitForApplication(page);
  // The loading page's script and its modules, the language's table, the main script with the first
  // screen: no chunk of shared modules queues ahead of the start-up calls.
  assert.deepEqual([...new Set(scripts)].sort(), ['/assets/en', '/assets/index', '/assets/main', '/assets/startup']);
  await page.closeAll();
});

test('a main script that fails to load gives the failure state in the language, and Retry starts the page', async () => {
  const page = await newPage({ 'zantel-language': 'ja' });
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  let failing = true;
  await page.route('**/assets/main-*.js', (route) => (failing ? route.abort() : route.continue()));
  await page.goto(address());
  await page.locator('#startup-retry:not([hidden])').waitFor();
  assert.deepEqual(await splashState(page), {
    message: 'アプリの起動を完了できませんでした。もう一度お試しください。',
    spinner: false,
    retry: '再試行',
    busy: 'false',
  });
  assert.ok(
    errors.some((text) => text.startsWith('Failed to load application:')),
    `console errors: ${errors.join(' | ')}`,
  );
  failing = false;
  await page.locator('#startup-retry').click();
  await waitForApplication(page);
  await page.closeAll();
});

test('with the main script and the translation tables answered 404, the splash words its failure in each language', async (t) => {
  const FAILED = {
    zh: ['启动未完成，请重试。', '重试'],
    en: ['Unable to finish starting the app. Please try again.', 'Retry'],
    'zh-TW': ['啟動未完成，請重試。', '重試'],
    ja: ['アプリの起動を完了できませんでした。もう一度お試しください。', '再試行'],
    ko: ['앱 시작을 완료하지 못했습니다. 다시 시도해 주세요.', '다시 시도'],
  };
  const unreachable = (url) => /^\/assets\/main-[\w-]{8}\.js$/.test(url.pathname) || TABLE_CHUNK.test(url.pathname);
  for (const [code, [message, retry]] of Object.entries(FAILED)) {
    await t.test(code, async () => {
      const page = await newPage({ 'zantel-language': code });
      await page.route(unreachable, (route) => route.fulfill({ status: 404, body: '' }));
      await page.goto(address());
      await page.locator('#startup-retry:not([hidden])').waitFor();
      assert.deepEqual(await splashState(page), { message, spinner: false, retry, busy: 'false' });
      await page.closeAll();
    });
  }
});

test('the stored theme: dark, system following the colour scheme without reload, light', async (t) => {
  const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains('dark'));
  const cases = [
    { theme: 'dark', schemes: [['light', true], ['dark', true]] },
    { theme: 'system', schemes: [['light', false], ['dark', true], ['light', false]] },
    { theme: 'light', schemes: [['dark', false], ['light', false]] },
  ];
  for (const { theme, schemes } of cases) {
    await t.test(theme, async () => {
      const page = await newPage({ 'zantel-language': 'en', 'zantel-theme': theme });
      await page.emulateMedia({ colorScheme: schemes[0][0] });
      await page.goto(address());
      await waitForApplication(page);
      await page.evaluate(() => (window.samePage = true));
      for (const [scheme, dark] of schemes) {
        await page.emulateMedia({ colorScheme: scheme });
        // Media-query changes are delivered before the next frame's callbacks.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        assert.equal(await isDark(page), dark, `${theme} under a ${scheme} colour scheme`);
      }
      assert.equal(await page.evaluate(() => window.samePage), true, 'the page reloaded');
      await page.closeAll();
    });
  }
});
