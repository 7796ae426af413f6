// The shell's own operations, called like commands under "shell:<facility>.<operation>": the arguments
// each reads and the value it answers with. Written here rather than generated: they belong to the
// shell (platform/shell/core/shell_operations.cpp), which reads its arguments itself.
import type { NoArgs } from './commands.generated';

interface FileFilter {
  name: string;
  extensions: string[];
}

type WindowOperations = {
  [action in 'minimize' | 'toggle_maximize' | 'close' | 'start_dragging' as `shell:window.${action}`]: {
    args: NoArgs;
    result: null;
  };
};

export interface ShellOperationMap extends WindowOperations {
  // level: 1 trace .. 5 error
  'shell:log.write': { args: { level: number; message: string }; result: null };
  'shell:app.version': { args: NoArgs; result: string };
  // The chosen path, or null when the user cancelled.
  'shell:dialog.open': { args: { title?: string; filters?: FileFilter[] }; result: string | null };
  'shell:dialog.save': {
    args: { title?: string; default_path?: string; filters?: FileFilter[] };
    result: string | null;
  };
  'shell:fs.read_text_file': { args: { path: string }; result: string };
  'shell:fs.write_text_file': { args: { path: string; contents: string }; result: null };
  'shell:opener.open_url': { args: { url: string }; result: null };
  // This program has no biometric facility: both always reject.
  'shell:biometric.status': { args: NoArgs; result: { biometryType?: number } | null };
  'shell:biometric.authenticate': { args: { reason: string }; result: null };
}
