// Values the build writes into the page (vite.config.ts).
declare const __ZANTEL_SITE_URL__: string;
