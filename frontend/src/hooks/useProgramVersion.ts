// The program's version from the shell, read once per mount; empty until it arrives or when the
// read fails.
import { useEffect, useState } from 'react';

import { invoke } from '../lib/bridge';

export function useProgramVersion(): string {
  const [version, setVersion] = useState('');
  useEffect(() => {
    invoke('shell:app.version').then(setVersion, () => setVersion(''));
  }, []);
  return version;
}
