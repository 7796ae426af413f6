// The language the page is shown in, from the catalogue's languages in a fixed order.
import { useTranslation } from 'react-i18next';

import { fieldClass } from '../../components/assets/ModalDialog';
import { LANGUAGES } from '../../i18n/languages';
import { SettingsCard } from './SettingsParts';

const LANGUAGE_ORDER = ['en', 'zh', 'zh-TW', 'ja', 'ko'] as const;

export function LanguageCard() {
  const { t, i18n } = useTranslation();
  const offered = LANGUAGE_ORDER.flatMap((code) => LANGUAGES.find((language) => language.code === code) ?? []);
  const value = offered.some(({ code }) => code === i18n.language) ? i18n.language : '';
  return (
    <SettingsCard title={t('settings.language.title')} description={t('settings.language.description')}>
      <select
        id="language-select"
        aria-label={t('settings.language.title')}
        value={value}
        onChange={(event) => void i18n.changeLanguage(event.target.value)}
        className={fieldClass}
      >
        <option value="" disabled hidden>
          {t('settings.language.placeholder', 'Select language')}
        </option>
        {offered.map(({ code, name }) => (
          <option key={code} value={code}>
            {name}
          </option>
        ))}
      </select>
    </SettingsCard>
  );
}
