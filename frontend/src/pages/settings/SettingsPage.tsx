// The settings screen: three tabs kept in the address's `tab`, and the page's one result.
import { TriangleAlert } from 'lucide-react';
import { Tabs } from 'radix-ui';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';

import { PageHeader } from '../../components/PageHeader';
import { appSessionStore } from '../../stores/appSessionStore';
import { BackupCard } from './BackupCard';
import { DangerZoneCard } from './DangerZoneCard';
import { GeneralTab } from './GeneralTab';
import { McpServerPanel } from './mcp/McpServerPanel';
import { SandboxCard } from './SandboxCard';
import { mutedPanelClass, NoticeBox } from './SettingsParts';
import { paramForTab, type SettingsTab, tabFromParam } from './settingsRules';
import { usePageOperation } from './usePageOperation';
import { WebDavSyncCard } from './WebDavSyncCard';

const TABS: SettingsTab[] = ['general', 'data', 'advanced'];

function useTab(): [SettingsTab, (tab: SettingsTab) => void] {
  const [params, setParams] = useSearchParams();
  const choose = (tab: SettingsTab) => {
    const next = new URLSearchParams(params);
    const value = paramForTab(tab);
    if (value === null) next.delete('tab');
    else next.set('tab', value);
    setParams(next, { replace: true });
  };
  return [tabFromParam(params.get('tab')), choose];
}

export function SettingsPage() {
  const { t } = useTranslation();
  const [tab, setTab] = useTab();
  const operation = usePageOperation();
  const sandbox = appSessionStore((state) => state.isSandboxMode);
  const { result } = operation;

  return (
    <div data-testid="settings-page">
      <PageHeader title={t('settings.title')} subtitle={t('settings.description')} />
      {result && (
        <div className="mb-6">
          <NoticeBox
            testId="settings-result"
            kind={result.kind}
            title={result.kind === 'success' ? 'Success' : 'Error'}
          >
            {result.text}
          </NoticeBox>
        </div>
      )}
      <Tabs.Root value={tab} onValueChange={(value) => setTab(value as SettingsTab)}>
        <Tabs.List className="bg-muted mb-6 grid grid-cols-3 rounded-xl p-1">
          {TABS.map((value) => (
            <Tabs.Trigger
              key={value}
              value={value}
              className="data-[state=active]:bg-background rounded-lg px-4 py-1.5 text-sm font-medium data-[state=active]:shadow-sm"
            >
              {t(`settings.tabs.${value}`)}
            </Tabs.Trigger>
          ))}
        </Tabs.List>
        <Tabs.Content value="general" className="min-h-[400px]">
          <GeneralTab />
        </Tabs.Content>
        <Tabs.Content value="data" className="min-h-[400px] space-y-4">
          {sandbox ? (
            <div data-testid="data-features-disabled" className={`${mutedPanelClass} flex gap-3`}>
              <TriangleAlert className="size-5 shrink-0" />
              <div>
                <p className="text-foreground font-semibold">{t('settings.dataManagement.disabledFeaturesTitle')}</p>
                <p className="mt-1">{t('settings.dataManagement.disabledFeaturesDesc')}</p>
              </div>
            </div>
          ) : (
            <>
              <WebDavSyncCard />
              <BackupCard operation={operation} />
            </>
          )}
        </Tabs.Content>
        <Tabs.Content value="advanced" className="min-h-[400px] space-y-4">
          <McpServerPanel />
          <SandboxCard operation={operation} />
          <DangerZoneCard operation={operation} />
        </Tabs.Content>
      </Tabs.Root>
    </div>
  );
}
