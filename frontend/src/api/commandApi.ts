// One wrapper per command: the argument object as the command reads it (camelCase keys; a record
// keeps its own snake_case fields). A failed call rejects with the command's error text.
import { invoke } from './bridge';
import type {
  AppSettingsSent,
  AssetCategory,
  AssetSent,
  InstitutionSent,
  SnapshotRecordSent,
  SnapshotSent,
  UpsertSnapshotInput,
} from './types';

export const createInstitution = (institution: InstitutionSent) => invoke('create_institution', { institution });
export const updateInstitution = (institution: InstitutionSent) => invoke('update_institution', { institution });
export const deleteInstitution = (id: string) => invoke('delete_institution', { id });
export const getInstitutions = () => invoke('get_institutions');

export const createCategory = (category: AssetCategory) => invoke('create_category', { category });
export const updateCategory = (category: AssetCategory) => invoke('update_category', { category });
export const deleteCategory = (id: string) => invoke('delete_category', { id });
export const getCategories = (institutionId: string) => invoke('get_categories', { institutionId });

export const createAsset = (asset: AssetSent) => invoke('create_asset', { asset });
export const updateAsset = (asset: AssetSent) => invoke('update_asset', { asset });
export const deleteAsset = (id: string) => invoke('delete_asset', { id });
export const getAssetsByCategory = (categoryId: string) => invoke('get_assets_by_category', { categoryId });
export const getAsset = (id: string) => invoke('get_asset', { id });
export const getAssetXirr = (id: string) => invoke('get_asset_xirr', { id });
export const getAllAssets = () => invoke('get_all_assets');

export const recordSnapshot = (snapshot: SnapshotSent, records: SnapshotRecordSent[]) =>
  invoke('record_snapshot', { snapshot, records });
export const getSnapshotHistory = (assetId: string) => invoke('get_snapshot_history', { assetId });
// Answers with the valuation as stored.
export const upsertSnapshot = (input: UpsertSnapshotInput) => invoke('upsert_snapshot', { input });
export const getLatestSnapshot = (assetId: string) => invoke('get_latest_snapshot_for_asset', { assetId });
export const getAssetSnapshots = (assetId: string) => invoke('get_asset_snapshots', { assetId });
export const deleteSnapshot = (snapshotId: string) => invoke('delete_snapshot', { snapshotId });
export const getAllSnapshots = () => invoke('get_all_snapshots');
export const getAllActiveAssets = () => invoke('get_all_active_assets');

// The rate is an exact decimal as text; `date` ("YYYY-MM-DD") is sent only when given.
export const getExchangeRate = (from: string, to: string, date?: string) =>
  invoke('get_exchange_rate', date === undefined ? { from, to } : { from, to, date });
export const getSupportedCurrencies = () => invoke('get_supported_currencies');
export const getBaseCurrency = () => invoke('get_base_currency');
export const getSettings = () => invoke('get_settings');
export const setBaseCurrency = (currency: string) => invoke('set_base_currency', { currency });
export const getPortfolioOverview = () => invoke('get_portfolio_overview');

// `locale`: the page's current language code, which picks the demonstration data's language.
export const enableSandboxMode = (locale: string) => invoke('enable_sandbox_mode', { locale });
export const disableSandboxMode = () => invoke('disable_sandbox_mode');
export const resetSandboxData = (locale: string) => invoke('reset_sandbox_data', { locale });

export const saveSettings = (settings: AppSettingsSent) => invoke('save_settings', { settings });
// The backup document, in the key order the native side wrote it.
export const exportData = () => invoke('export_data');
export const importData = (json: string) => invoke('import_data', { json });
export const factoryReset = () => invoke('factory_reset');
export const webdavSyncPush = () => invoke('webdav_sync_push');
export const webdavSyncPull = () => invoke('webdav_sync_pull');

export const getMcpStatus = () => invoke('get_mcp_status');
export const startMcpServer = (port: number, allowWrite: boolean) => invoke('start_mcp_server', { port, allowWrite });
export const stopMcpServer = () => invoke('stop_mcp_server');

export const checkForUpdates = () => invoke('check_for_updates');
