// The in-memory cache of institutions, categories and assets, with `dataVersion`, the page-wide
// signal that stored data changed (raised by the change-event bridge through `invalidate`).
//
// Calls may overlap (a change event makes several screens load the same list at once), so every
// fetch takes a request number and a list only takes an answer newer than the one it holds: an
// older answer that arrives last is dropped.
import { create } from 'zustand';

import { getAllAssets, getAssetsByCategory, getCategories, getInstitutions } from '../api/commandApi';
import type { Asset, AssetCategory, Institution } from '../api/types';

export interface AssetTreeState {
  institutions: Institution[];
  categories: Record<string, AssetCategory[]>;
  assets: Record<string, Asset[]>;
  isLoading: boolean;
  isFetchingAllAssets: boolean;
  hasLoadedAllAssets: boolean;
  error: string | null;
  dataVersion: number;
  // The data version of the last whole-tree load that stored every list without a failure.
  wholeTreeVersion: number | null;
  invalidate: () => void;
  fetchInstitutions: () => Promise<void>;
  fetchAllAssets: () => Promise<Asset[]>;
  fetchCategories: (institutionId: string) => Promise<void>;
  fetchAssets: (categoryId: string) => Promise<void>;
  fetchInstitutionTree: (institutionId: string) => Promise<void>;
}

let lastRequest = 0;
// List name ("institutions", "categories:<id>", "assets:<id>") -> request number of its answer.
const answered = new Map<string, number>();

function takesAnswer(list: string, request: number): boolean {
  if ((answered.get(list) ?? 0) > request) return false;
  answered.set(list, request);
  return true;
}

// One list's fetch: its answer is stored unless a newer one is; a failure only reaches the console.
async function loadList<T>(list: string, call: () => Promise<T>, failure: string, store: (answer: T) => void) {
  const request = ++lastRequest;
  try {
    const answer = await call();
    if (takesAnswer(list, request)) store(answer);
  } catch (error) {
    console.error(failure, error);
  }
}

const allAssetsOf = (assets: Record<string, Asset[]>) => Object.values(assets).flat();

export const assetTreeStore = create<AssetTreeState>()((set, get) => ({
  institutions: [],
  categories: {},
  assets: {},
  isLoading: false,
  isFetchingAllAssets: false,
  hasLoadedAllAssets: false,
  error: null,
  dataVersion: 0,
  wholeTreeVersion: null,

  invalidate: () => set((state) => ({ hasLoadedAllAssets: false, dataVersion: state.dataVersion + 1 })),

  async fetchInstitutions() {
    const request = ++lastRequest;
    set({ isLoading: true, error: null });
    try {
      const institutions = await getInstitutions();
      if (takesAnswer('institutions', request)) set({ institutions, isLoading: false });
    } catch (error) {
      if (takesAnswer('institutions', request)) set({ error: String(error), isLoading: false });
    }
  },

  async fetchAllAssets() {
    const { isFetchingAllAssets, hasLoadedAllAssets, assets } = get();
    if (isFetchingAllAssets || hasLoadedAllAssets) return allAssetsOf(assets);
    const request = ++lastRequest;
    set({ isFetchingAllAssets: true });
    try {
      const answer = await getAllAssets();
      const groups: Record<string, Asset[]> = {};
      for (const asset of answer) (groups[asset.category_id] ??= []).push(asset);
      const merged = { ...get().assets };
      for (const [categoryId, list] of Object.entries(groups)) {
        if (takesAnswer(`assets:${categoryId}`, request)) merged[categoryId] = list;
      }
      set({ assets: merged, isFetchingAllAssets: false, hasLoadedAllAssets: true });
      return answer;
    } catch (error) {
      console.error('Failed to fetch all assets', error);
      set({ isFetchingAllAssets: false });
      return [];
    }
  },

  fetchCategories: (institutionId) =>
    loadList(
      `categories:${institutionId}`,
      () => getCategories(institutionId),
      'Failed to fetch categories',
      (list) => set((state) => ({ categories: { ...state.categories, [institutionId]: list } })),
    ),

  fetchAssets: (categoryId) =>
    loadList(
      `assets:${categoryId}`,
      () => getAssetsByCategory(categoryId),
      'Failed to fetch assets',
      (list) => set((state) => ({ assets: { ...state.assets, [categoryId]: list } })),
    ),

  async fetchInstitutionTree(institutionId) {
    await get().fetchCategories(institutionId);
    const categories = get().categories[institutionId] ?? [];
    await Promise.all(categories.map((category) => get().fetchAssets(category.id)));
  },
}));

// Every list of one whole-tree load, with the request number they were asked under.
interface TreeAnswers {
  request: number;
  dataVersion: number;
  complete: boolean;
  institutions: Institution[];
  categories: Record<string, AssetCategory[]>;
  assets: Record<string, Asset[]>;
}

async function askWholeTree(request: number, dataVersion: number): Promise<TreeAnswers> {
  const institutions = await getInstitutions();
  const answers: TreeAnswers = { request, dataVersion, complete: true, institutions, categories: {}, assets: {} };
  const loadCategory = async (categoryId: string) => {
    try {
      answers.assets[categoryId] = await getAssetsByCategory(categoryId);
    } catch (error) {
      console.error('Failed to fetch assets', error);
      answers.complete = false;
    }
  };
  const loadInstitution = async (institutionId: string) => {
    try {
      answers.categories[institutionId] = await getCategories(institutionId);
    } catch (error) {
      console.error('Failed to fetch categories', error);
      answers.complete = false;
      return;
    }
    await Promise.all(answers.categories[institutionId].map((category) => loadCategory(category.id)));
  };
  await Promise.all(answers.institutions.map((institution) => loadInstitution(institution.id)));
  return answers;
}

// The lists of one load that no newer answer replaced, in one update.
function storeWholeTree(answers: TreeAnswers): void {
  const { request } = answers;
  assetTreeStore.setState((state) => {
    const categories = { ...state.categories };
    const assets = { ...state.assets };
    for (const [id, list] of Object.entries(answers.categories)) {
      if (takesAnswer(`categories:${id}`, request)) categories[id] = list;
    }
    for (const [id, list] of Object.entries(answers.assets)) {
      if (takesAnswer(`assets:${id}`, request)) assets[id] = list;
    }
    const institutions = takesAnswer('institutions', request) ? answers.institutions : state.institutions;
    const wholeTreeVersion = answers.complete ? answers.dataVersion : state.wholeTreeVersion;
    return { institutions, categories, assets, isLoading: false, wholeTreeVersion };
  });
}

// The whole-tree load running for a data version; screens that ask for it meanwhile share it.
let running: { dataVersion: number; done: Promise<void> } | null = null;

// The institution list read again, then every institution's tree, all at once. The store takes
// the whole tree in one update, so the screens render once for it rather than once per list. At a
// data version whose whole tree is stored already nothing has changed, so nothing is read.
export function fetchWholeTree(): Promise<void> {
  const { dataVersion, wholeTreeVersion } = assetTreeStore.getState();
  if (wholeTreeVersion === dataVersion) return Promise.resolve();
  if (running?.dataVersion === dataVersion) return running.done;
  assetTreeStore.setState({ isLoading: true, error: null });
  const request = ++lastRequest;
  const current = {
    dataVersion,
    done: askWholeTree(request, dataVersion)
      .then(storeWholeTree, (error: unknown) => {
        if (takesAnswer('institutions', request)) assetTreeStore.setState({ error: String(error), isLoading: false });
      })
      .finally(() => {
        if (running === current) running = null;
      }),
  };
  running = current;
  return current.done;
}
