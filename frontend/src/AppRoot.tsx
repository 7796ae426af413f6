// The application's root: the start-up gate around a placeholder that stands where the shell and
// its screens go.
import { StartupGate } from './StartupGate';

export function AppRoot() {
  return (
    <StartupGate>
      <main data-testid="app-placeholder" className="app-placeholder">
        <img src="/zantel-Icon.png" width={64} height={64} alt="" />
        <h1>zantel</h1>
      </main>
    </StartupGate>
  );
}
