// The program's version from the shell, read once per mount; empty until it arrives or when the
// read fails.
import { useEffect, useState } from 'react';

import { programVersion } from '../api/shellApi';

export function useProgramVersion(): string {
  const [version, setVersion] = useState('');
  useEffect(() => {
    programVersion().then(setVersion, () => setVersion(''));
  }, []);
  return version;
}
