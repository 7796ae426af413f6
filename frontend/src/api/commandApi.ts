// One wrapper per command: the argument object as the command reads it (camelCase keys; a record
// keeps its own snake_case fields). A failed call rejects with the command's error text.
import { invoke } from '../lib/bridge';
import type {
  Asset,
  AssetCategory,
  AssetSnapshot,
  AppSettings,
  Institution,
  McpStatus,
  PortfolioOverview,
  UpsertSnapshotInput,
} from './types';
import type { UpdateInfo } from '../stores/updateStore';

export const createInstitution = (institution: Institution) => invoke<string>('create_institution', { institution });
export const updateInstitution = (institution: Institution) => invoke<null>('update_institution', { institution });
export const deleteInstitution = (id: string) => invoke<null>('delete_institution', { id });
export const getInstitutions = () => invoke<Institution[]>('get_institutions');

export const createCategory = (category: AssetCategory) => invoke<string>('create_category', { category });
export const updateCategory = (category: AssetCategory) => invoke<null>('update_category', { category });
export const deleteCategory = (id: string) => invoke<null>('delete_category', { id });
export const getCategories = (institutionId: string) => invoke<AssetCategory[]>('get_categories', { institutionId });

export const createAsset = (asset: Asset) => invoke<string>('create_asset', { asset });
export const updateAsset = (asset: Asset) => invoke<null>('update_asset', { asset });
export const deleteAsset = (id: string) => invoke<null>('delete_asset', { id });
export const getAssetsByCategory = (categoryId: string) => invoke<Asset[]>('get_assets_by_category', { categoryId });
export const getAsset = (id: string) => invoke<Asset | null>('get_asset', { id });
export const getAssetXirr = (id: string) => invoke<number | null>('get_asset_xirr', { id });
export const getAllAssets = () => invoke<Asset[]>('get_all_assets');

export const recordSnapshot = (snapshot: unknown, records: unknown) =>
  invoke<unknown>('record_snapshot', { snapshot, records });
export const getSnapshotHistory = (assetId: string) => invoke<unknown[]>('get_snapshot_history', { assetId });
// The stored valuation comes back as compact JSON text.
export const upsertSnapshot = (input: UpsertSnapshotInput) => invoke<string>('upsert_snapshot', { input });
export const getLatestSnapshot = (assetId: string) =>
  invoke<AssetSnapshot | null>('get_latest_snapshot_for_asset', { assetId });
export const getAssetSnapshots = (assetId: string) => invoke<AssetSnapshot[]>('get_asset_snapshots', { assetId });
export const deleteSnapshot = (snapshotId: string) => invoke<null>('delete_snapshot', { snapshotId });
export const getAllSnapshots = () => invoke<AssetSnapshot[]>('get_all_snapshots');
export const getAllActiveAssets = () => invoke<Asset[]>('get_all_active_assets');

// The rate is an exact decimal as text; `date` ("YYYY-MM-DD") is sent only when given.
export const getExchangeRate = (from: string, to: string, date?: string) =>
  invoke<string>('get_exchange_rate', date === undefined ? { from, to } : { from, to, date });
export const getSupportedCurrencies = () => invoke<string[]>('get_supported_currencies');
export const getBaseCurrency = () => invoke<string | null>('get_base_currency');
export const getSettings = () => invoke<AppSettings>('get_settings');
export const setBaseCurrency = (currency: string) => invoke<null>('set_base_currency', { currency });
export const getPortfolioOverview = () => invoke<PortfolioOverview>('get_portfolio_overview');

// `locale`: the page's current language code, which picks the demonstration data's language.
export const enableSandboxMode = (locale: string) => invoke<null>('enable_sandbox_mode', { locale });
export const disableSandboxMode = () => invoke<null>('disable_sandbox_mode');
export const resetSandboxData = (locale: string) => invoke<null>('reset_sandbox_data', { locale });

export const saveSettings = (settings: AppSettings) => invoke<null>('save_settings', { settings });
// The backup document, in the key order the native side wrote it.
export const exportData = () => invoke<unknown>('export_data');
export const importData = (json: string) => invoke<null>('import_data', { json });
export const factoryReset = () => invoke<null>('factory_reset');
export const webdavSyncPush = () => invoke<null>('webdav_sync_push');
export const webdavSyncPull = () => invoke<null>('webdav_sync_pull');

export const getMcpStatus = () => invoke<McpStatus>('get_mcp_status');
export const startMcpServer = (port: number, allowWrite: boolean) =>
  invoke<null>('start_mcp_server', { port, allowWrite });
export const stopMcpServer = () => invoke<null>('stop_mcp_server');

export const checkForUpdates = () => invoke<UpdateInfo | null>('check_for_updates');
