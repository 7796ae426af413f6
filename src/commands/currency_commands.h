// The base-currency and exchange-rate commands of the page: read the base currency, set it once, list the
// supported codes, and look up a rate. The first three run in place on the thread of the page's calls;
// get_exchange_rate waits on the database and the network, so the dispatcher runs it on the blocking pool.
#pragma once

#include <optional>
#include <string>

#include "commands/outcome.h"
#include "platform/decimal/decimal.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::currency_commands {

using platform::shell::AppHandle;

// The stored code, or null when none is set.
Answer<std::optional<std::string>> get_base_currency(const AppHandle& app);
// Null; refused once a value (the empty text included) is stored. The code is stored as given.
Answer<void> set_base_currency(const AppHandle& app, const std::string& currency);
// The nine codes of the rate provider, in its order.
Answer<std::vector<std::string>> get_supported_currencies(const AppHandle& app);

// The rate as a JSON string of the decimal's text; `date` ("%Y-%m-%d") absent means today. Blocks: never
// on an async worker.
Answer<platform::Decimal> get_exchange_rate(const AppHandle& app, std::string from, std::string to,
                                            std::optional<std::string> date);

}  // namespace zantel_lib::commands::currency_commands
