// Whole text files the user picks: the shell's save and open dialogs with file reads and writes in
// the window. The web bridge's shell has no dialogs, so there saving becomes a download under the
// proposed name and opening a file chooser of the browser.
import { invoke, transportKind } from './bridge';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const BACKUP_FILTER: FileFilter = { name: 'zantel Backup', extensions: ['json'] };

const hasDialogs = () => transportKind === 'window';

function download(name: string, text: string, mimeType: string) {
  const url = URL.createObjectURL(new Blob([text], { type: mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// Resolves true once the text is written, false when the user cancelled.
export async function saveTextFile(
  proposedName: string,
  text: string,
  filter: FileFilter,
  mimeType = 'application/json',
): Promise<boolean> {
  if (!hasDialogs()) {
    download(proposedName, text, mimeType);
    return true;
  }
  const path = await invoke('shell:dialog.save', { default_path: proposedName, filters: [filter] });
  if (path === null) return false;
  await invoke('shell:fs.write_text_file', { path, contents: text });
  return true;
}

function chooseInBrowser(filter: FileFilter): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = filter.extensions.map((extension) => `.${extension}`).join(',');
    input.style.display = 'none';
    const done = () => input.remove();
    input.addEventListener('cancel', () => {
      done();
      resolve(null);
    });
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      done();
      if (!file) return resolve(null);
      file.text().then(resolve, reject);
    });
    document.body.append(input);
    input.click();
  });
}

// The chosen file's whole text (UTF-8), or null when the user cancelled.
export async function openTextFile(filter: FileFilter): Promise<string | null> {
  if (!hasDialogs()) return chooseInBrowser(filter);
  const path = await invoke('shell:dialog.open', { filters: [filter] });
  if (path === null) return null;
  return invoke('shell:fs.read_text_file', { path });
}

// The system's handler in the window; a new tab in a browser.
export async function openExternalUrl(url: string): Promise<void> {
  if (!hasDialogs()) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  await invoke('shell:opener.open_url', { url });
}
