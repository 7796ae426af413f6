// The WebDAV account's password in the user's protected storage (the Secret Service), so that it never
// lands in the settings file. The program keeps one entry, tied to the account's URL and user name.
// Callable from any thread; each call waits on D-Bus for at most a few seconds (set_answer_bound) ("The
// Secret Service did not answer" after that), and calls are serialised within the process.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::secret {

// Name of the entry's schema: other Secret Service clients see it as the attribute "xdg:schema",
// beside the attributes "url" and "username".
inline constexpr char kSchemaName[] = "app.zantel.webdav";

// The error of a call that the Secret Service left unanswered (the bus accepted and went silent).
inline constexpr char kNoAnswer[] = "The Secret Service did not answer";

// The account a password belongs to; both texts must be UTF-8.
struct WebDavAccount {
  std::string url;
  std::string username;
};

// Keeps `password` as the program's entry for `account`, replacing the entry of any account.
Result<void> store(const WebDavAccount& account, std::string_view password);

// The password kept for exactly this account; none when there is no entry or it is another account's.
Result<std::optional<std::string>> load(const WebDavAccount& account);

// Removes the program's entry, whichever account it belongs to; no entry is not an error.
Result<void> remove();

// How long each call waits for an answer (3 s unless set). Tests that need an answer, not a time-out, on
// a loaded machine lengthen it.
void set_answer_bound(std::chrono::milliseconds bound);

}  // namespace zantel_lib::platform::secret
