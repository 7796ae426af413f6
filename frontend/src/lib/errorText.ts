// The text of a failure as the page shows it: a command's rejection is already its text.
export const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));
