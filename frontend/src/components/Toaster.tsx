// The page's one toast host: bottom centre, 8 px apart, in the page's theme.
import { Toaster as ToastHost } from 'sonner';

import { appSessionStore } from '../stores/appSessionStore';

export function Toaster() {
  const theme = appSessionStore((state) => state.theme);
  return <ToastHost position="bottom-center" gap={8} theme={theme} toastOptions={{ className: 'glass-panel' }} />;
}
