// The WebDAV account, saved into the settings record, and push and pull of the database. A pull
// replaces the data under the page, which reloads a second later.
import { Cloud, Download, LoaderCircle, Upload } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings, webdavSyncPull, webdavSyncPush } from '../../api/commandApi';
import { buttonClass, Field, fieldClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { refusalText } from '../../lib/refusalText';
import { reloadPageAfter, updateSettings } from './settingsRecord';
import { type Notice, NoticeBox, SettingsCard } from './SettingsParts';

export function WebDavSyncCard() {
  const { t } = useTranslation();
  const [url, setUrl] = useState('');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Notice | null>(null);

  useEffect(() => {
    getSettings().then(
      ({ webdav }) => {
        if (!webdav) return;
        setUrl(webdav.url);
        setUsername(webdav.username);
        setPassword(webdav.password ?? '');
      },
      (failure) => console.error('Failed to load settings:', failure),
    );
  }, []);

  // A pull answers its own text, which says where the copy of the database it replaced is kept.
  const run = async (work: () => Promise<unknown>, success: string, after?: () => void) => {
    setBusy(true);
    setMessage(null);
    try {
      const answer = await work();
      setMessage({ kind: 'success', text: typeof answer === 'string' && answer !== '' ? answer : success });
      after?.();
    } catch (failure) {
      setMessage({ kind: 'error', text: refusalText(failure) });
    } finally {
      setBusy(false);
    }
  };

  const save = () =>
    run(
      () => updateSettings(() => ({ webdav: password === '' ? { url, username } : { url, username, password } })),
      t('settings.dataManagement.webdav.messages.saveSuccess'),
    );
  const push = () => run(webdavSyncPush, t('settings.dataManagement.webdav.messages.pushSuccess'));
  const pull = () =>
    run(webdavSyncPull, t('settings.dataManagement.webdav.messages.pullSuccess'), () => reloadPageAfter(1000));

  const input = (
    id: string,
    label: string,
    value: string,
    onChange: (value: string) => void,
    type = 'text',
    placeholder?: string,
  ) => (
    <Field label={label} htmlFor={id}>
      <input
        id={id}
        type={type}
        value={value}
        placeholder={placeholder}
        disabled={busy}
        autoComplete="off"
        onChange={(event) => onChange(event.target.value)}
        className={fieldClass}
      />
    </Field>
  );
  const transferIcon = (Icon: typeof Upload) =>
    busy ? <LoaderCircle className="size-4 animate-spin" /> : <Icon className="size-4" />;

  return (
    <SettingsCard
      testId="webdav-card"
      icon={<Cloud className="text-primary size-5" />}
      title={t('settings.dataManagement.webdav.title')}
      description={t('settings.dataManagement.webdav.description')}
      footer={
        <>
          <button
            type="button"
            className={buttonClass}
            disabled={busy || url === '' || username === ''}
            onClick={() => void save()}
          >
            {t('settings.dataManagement.webdav.saveConfig')}
          </button>
          <span className="flex-1" />
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => void pull()}>
            {transferIcon(Download)}
            {t('settings.dataManagement.webdav.pull')}
          </button>
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => void push()}>
            {transferIcon(Upload)}
            {t('settings.dataManagement.webdav.push')}
          </button>
        </>
      }
    >
      <div className="space-y-3">
        {input(
          'webdav-url',
          t('settings.dataManagement.webdav.serverUrl'),
          url,
          setUrl,
          'url',
          'https://nas.local:5006/webdav',
        )}
        <div className="grid gap-3 sm:grid-cols-2">
          {input('webdav-username', t('settings.dataManagement.webdav.username'), username, setUsername)}
          {input('webdav-password', t('settings.dataManagement.webdav.password'), password, setPassword, 'password')}
        </div>
        {message && (
          <NoticeBox testId="webdav-message" kind={message.kind}>
            {message.text}
          </NoticeBox>
        )}
      </div>
    </SettingsCard>
  );
}
