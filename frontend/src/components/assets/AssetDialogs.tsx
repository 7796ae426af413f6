// The five asset-tree dialogs, mounted once by each asset screen and opened through assetDialogStore.
import { AssetDialog } from './AssetDialog';
import { CategoryDialog } from './CategoryDialog';
import { InstitutionDialog } from './InstitutionDialog';
import { MoveAssetsDialog, MoveCategoryDialog } from './MoveDialogs';

export function AssetDialogs() {
  return (
    <>
      <InstitutionDialog />
      <CategoryDialog />
      <AssetDialog />
      <MoveCategoryDialog />
      <MoveAssetsDialog />
    </>
  );
}
