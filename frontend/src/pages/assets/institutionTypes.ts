// The glyph of an institution type; an unknown type shows the building.
import { Building2, Coins, CreditCard, Landmark, type LucideIcon, Wallet } from 'lucide-react';

const ICONS: Record<string, LucideIcon> = {
  bank: Landmark,
  securities: Building2,
  payment_platform: CreditCard,
  crypto_exchange: Coins,
  wallet: Wallet,
  other: Building2,
};

export const institutionTypeIcon = (type: string): LucideIcon => ICONS[type] ?? Building2;
export const institutionTypeKey = (type: string) => `assets.institutionType.${type in ICONS ? type : 'other'}`;
