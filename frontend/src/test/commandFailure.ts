// A command's failure as the bridge hands it on: rejected with the native side's text.
export function commandFailure(text: string): Promise<never> {
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- failures are text (api/bridge)
  return Promise.reject(text);
}
