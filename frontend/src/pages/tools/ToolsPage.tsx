// The tools screen: one tab, the DCF calculator.
import { Tabs } from 'radix-ui';
import { useTranslation } from 'react-i18next';

import { PageHeader } from '../../components/PageHeader';
import { DcfCalculator } from './DcfCalculator';

export function ToolsPage() {
  const { t } = useTranslation();
  return (
    <div data-testid="tools-page">
      <PageHeader title={t('tools.title')} subtitle={t('tools.description')} />
      <Tabs.Root defaultValue="dcf">
        <Tabs.List className="bg-muted mb-6 inline-flex rounded-xl p-1">
          <Tabs.Trigger
            value="dcf"
            className="data-[state=active]:bg-background rounded-lg px-4 py-1.5 text-sm font-medium data-[state=active]:shadow-sm"
          >
            {t('tools.dcf.title')}
          </Tabs.Trigger>
        </Tabs.List>
        <Tabs.Content value="dcf">
          <DcfCalculator />
        </Tabs.Content>
      </Tabs.Root>
    </div>
  );
}
