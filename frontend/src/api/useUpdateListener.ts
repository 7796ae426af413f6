// Keeps a newer version that the program's start-up check announces; a payload without `url`
// points at the product's web site (a build setting).
import { useEffect } from 'react';

import { isShellPresent } from './bridge';
import { subscribe } from './subscribe';
import { updateStore } from '../stores/updateStore';

interface UpdatePayload {
  version?: string;
  url?: string;
}

export function useUpdateListener(): void {
  useEffect(() => {
    if (!isShellPresent()) return;
    return subscribe<UpdatePayload | null>('app://update-available', (payload) => {
      if (!payload?.version) return;
      updateStore.getState().setUpdate({ version: payload.version, url: payload.url ?? __ZANTEL_SITE_URL__ });
    });
  }, []);
}
