// The page's one query cache. Window focus never reloads; everything else is the cache's default
// (a failing query is tried again three times, after 1, 2 and 4 s; mutations are not retried).
import { QueryClient } from '@tanstack/react-query';

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { refetchOnWindowFocus: false } } });
}
