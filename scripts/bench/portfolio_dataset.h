// The portfolio the benchmarks and the baselines' answer checks run on, written through zantel's own
// repository: two institutions of two categories each, `assets` assets (every fifth in USD at a rate of
// 7.1, every tenth a liability, every seventh hidden), each with `per_asset` valuations on consecutive
// days up to today whose quantity rises and falls now and then, and each position recomputed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plain_portfolio.h"

namespace bench {

struct PortfolioDataset {
  std::vector<std::string> asset_ids;
};

PortfolioDataset fill_portfolio(const std::filesystem::path& path, int assets, int per_asset);

// One valuation of each asset, dated today (so it replaces the newest of an existing history), with a
// quantity of its own: the write both sides measure. Its texts, as the baseline binds them.
std::vector<plain::Valuation> todays_valuations(const PortfolioDataset& dataset);

}  // namespace bench
