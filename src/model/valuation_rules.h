// What every door that stores a valuation (the page's commands, the MCP writes, a backup import) stores,
// so that every stored row keeps every view computable: the amount is quantity × unit price, whatever
// amount was sent; the rate is a positive number; the amount converted at the rate fits the decimal range.
// Pure functions; any thread.
#pragma once

#include "platform/decimal/decimal.h"
#include "platform/error/error.h"

namespace zantel_lib::model {

// Fails unless the rate is above 0.
platform::Result<void> check_exchange_rate(const platform::Decimal& rate);

// quantity × unit price, when it and its value at the rate fit the decimal range and the rate is valid.
platform::Result<platform::Decimal> valuation_amount(const platform::Decimal& quantity,
                                                     const platform::Decimal& unit_price,
                                                     const platform::Decimal& exchange_rate);

}  // namespace zantel_lib::model
