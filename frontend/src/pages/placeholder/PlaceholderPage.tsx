// Stands where a screen goes until it is built.
import { useLocation } from 'react-router';

export function PlaceholderPage() {
  const { pathname } = useLocation();
  return <div data-testid="page-placeholder" data-path={pathname} className="min-h-40" />;
}
