// The fixed choice lists of the asset dialogs, in their order.
import type { AssetLiquidity, AssetNature, AssetRisk, InstitutionType } from '../../api/types';

export const INSTITUTION_TYPES: readonly InstitutionType[] = [
  'bank',
  'securities',
  'payment_platform',
  'crypto_exchange',
  'wallet',
  'other',
];

// A stored type text as the native side reads it: one of the six, else "other".
export const institutionTypeOf = (text: string): InstitutionType =>
  INSTITUTION_TYPES.find((type) => type === text) ?? 'other';

export const NATURE_CHOICES: readonly [AssetNature, string][] = [
  ['asset', 'assets.form.natureAsset'],
  ['liability', 'assets.form.natureLiability'],
];

export const LIQUIDITY_CHOICES: readonly [AssetLiquidity, string][] = [
  ['very_high', 'assets.form.liquidityVeryHigh'],
  ['high', 'assets.form.liquidityHigh'],
  ['medium', 'assets.form.liquidityMedium'],
  ['low', 'assets.form.liquidityLow'],
];

export const RISK_CHOICES: readonly [AssetRisk, string][] = [
  ['low', 'assets.form.riskLow'],
  ['medium', 'assets.form.riskMedium'],
  ['high', 'assets.form.riskHigh'],
];
