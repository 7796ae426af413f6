// The zantel:// resources an MCP client can list: ten fixed documents and three per-asset templates, in
// the order the handler lists them. Constant tables; any thread.
#pragma once

#include <array>
#include <string_view>

namespace zantel_lib::service::mcp::resources {

struct ResourceEntry {
  std::string_view uri;  // a URI, or a template with "{id}"
  std::string_view name;
  std::string_view description;
};

inline constexpr std::array<ResourceEntry, 10> STATIC_RESOURCES{{
    {"zantel://portfolio/positions", "positions",
     "Latest holding snapshots of all assets - the top choice for AI portfolio analysis"},
    {"zantel://portfolio/summary", "summary", "Global portfolio overview"},
    {"zantel://portfolio/assets", "assets", "All active assets"},
    {"zantel://portfolio/institutions", "institutions", "All financial institutions"},
    {"zantel://portfolio/risk-matrix", "risk-matrix", "Risk penetration distribution"},
    {"zantel://portfolio/liquidity-matrix", "liquidity-matrix", "Liquidity distribution"},
    {"zantel://portfolio/timeline", "timeline", "Wealth timeline"},
    {"zantel://portfolio/life-events", "life-events", "Life events"},
    {"zantel://settings/base-currency", "base-currency", "Base currency setting"},
    {"zantel://settings/currencies", "currencies", "All supported currencies"},
}};

inline constexpr std::array<ResourceEntry, 3> RESOURCE_TEMPLATES{{
    {"zantel://asset/{id}", "asset-detail", "Details of a single asset"},
    {"zantel://asset/{id}/snapshots", "asset-snapshots", "Snapshot history of an asset"},
    {"zantel://asset/{id}/xirr", "asset-xirr", "XIRR analysis of an asset"},
}};

}  // namespace zantel_lib::service::mcp::resources
