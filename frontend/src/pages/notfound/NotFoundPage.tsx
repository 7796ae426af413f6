// Any path under the layout that names no screen; the way home keeps the query string.
import { Compass } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';

import { buttonClass } from '../../components/assets/ModalDialog';
import { EmptyState } from '../../components/EmptyState';

export function NotFoundPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { search } = useLocation();
  return (
    <div data-testid="not-found-page" className="flex min-h-[60vh] items-center justify-center">
      <EmptyState
        icon={Compass}
        title={t('shell.notFound.title', '页面走丢了')}
        description={t('shell.notFound.description', '你访问的页面不存在或已被移动。')}
        action={
          <button type="button" className={buttonClass} onClick={() => void navigate({ pathname: '/', search })}>
            {t('shell.notFound.backHome', '返回首页')}
          </button>
        }
      />
    </div>
  );
}
