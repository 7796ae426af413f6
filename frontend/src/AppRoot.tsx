// The application's root: the theme, the change-event bridge and the update listener, then the
// start-up gate and the lock layer around the router and its routes.
import { Tooltip } from 'radix-ui';
import { type ComponentType, lazy } from 'react';
import { BrowserRouter, Outlet, Route, Routes } from 'react-router';

import { useDbChangedBridge } from './api/useDbChangedBridge';
import { useRouteLogger } from './api/useRouteLogger';
import { useUpdateListener } from './api/useUpdateListener';
import { AppLayout } from './components/shell/AppLayout';
import { Toaster } from './components/Toaster';
import { useThemeClass } from './hooks/useThemeClass';
import { LockScreen } from './pages/lock/LockScreen';
import { type PageName, pageModules } from './pages/pageModules';
import { StartupGate } from './pages/startup/StartupGate';

// A screen's component, from its own chunk.
function lazyPage(page: PageName): ComponentType {
  return lazy(() => pageModules[page]().then((component) => ({ default: component })));
}

const DashboardPage = lazyPage('dashboard');
const AssetsPage = lazyPage('assets');
const InstitutionPage = lazyPage('institution');
const AssetDetailPage = lazyPage('assetDetail');
const SnapshotsPage = lazyPage('snapshots');
const ToolsPage = lazyPage('tools');
const HelpPage = lazyPage('help');
const SettingsPage = lazyPage('settings');
const NotFoundPage = lazyPage('notFound');

function RoutedPage() {
  useRouteLogger();
  return <Outlet />;
}

export function AppRoot() {
  useThemeClass();
  useDbChangedBridge();
  useUpdateListener();
  return (
    <StartupGate>
      <LockScreen>
        <BrowserRouter>
          <Tooltip.Provider delayDuration={200}>
            <Routes>
              <Route element={<RoutedPage />}>
                <Route path="/" element={<AppLayout />}>
                  <Route index element={<DashboardPage />} />
                  <Route path="assets" element={<AssetsPage />} />
                  <Route path="assets/institutions/:instId" element={<InstitutionPage />} />
                  <Route path="assets/:id" element={<AssetDetailPage />} />
                  <Route path="snapshots" element={<SnapshotsPage />} />
                  <Route path="tools" element={<ToolsPage />} />
                  <Route path="help" element={<HelpPage />} />
                  <Route path="settings" element={<SettingsPage />} />
                  <Route path="*" element={<NotFoundPage />} />
                </Route>
              </Route>
            </Routes>
            <Toaster />
          </Tooltip.Provider>
        </BrowserRouter>
      </LockScreen>
    </StartupGate>
  );
}
