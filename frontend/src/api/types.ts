// The records the native commands take and return, as the command map declares them (written from the
// native side: commands.generated.ts). The page's own view types live beside the screens that make them.
export type * from './commands.generated';
