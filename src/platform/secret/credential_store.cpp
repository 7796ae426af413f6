#include "platform/secret/credential_store.h"

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace zantel_lib::platform::secret {
namespace {

std::atomic<std::chrono::milliseconds::rep> answer_bound_ms{3000};
constexpr char kUnavailable[] = "Secure credential storage is unavailable";
constexpr char kStoreFailed[] = "Failed to store the WebDAV password in secure credential storage";
constexpr char kLoadFailed[] = "Failed to read the WebDAV password from secure credential storage";
constexpr char kRemoveFailed[] = "Failed to remove the WebDAV password from secure credential storage";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

// Collects the GError of one libsecret call and turns it into our error under `what`.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;
  ~GErrorSlot() { g_clear_error(&error_); }

  GError** out() { return &error_; }
  bool set() const { return error_ != nullptr; }
  std::unexpected<Error> fail(std::string_view what) const {
    const std::string reason = error_ != nullptr ? error_->message : "unknown error";
    return std::unexpected(Error(std::string(what) + ": " + reason));
  }

 private:
  GError* error_ = nullptr;
};

const SecretSchema& webdav_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = kSchemaName;
    s.flags = SECRET_SCHEMA_NONE;  // lookups match the schema name, so only our entries are seen
    s.attributes[0] = {"url", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

// The shared service connection with an open session; failing here means no Secret Service answers.
Result<ServicePtr> connect(GCancellable* cancel) {
  GErrorSlot error;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancel, error.out());
  if (service == nullptr) return error.fail(kUnavailable);
  return ServicePtr(service);
}

Result<TablePtr> account_attributes(const WebDavAccount& account) {
  // D-Bus carries only UTF-8 strings; libsecret would abort on anything else.
  if (!g_utf8_validate(account.url.data(), static_cast<gssize>(account.url.size()), nullptr) ||
      !g_utf8_validate(account.username.data(), static_cast<gssize>(account.username.size()), nullptr)) {
    return fail("The WebDAV account's URL or user name is not valid UTF-8");
  }
  return TablePtr(secret_attributes_build(&webdav_schema(), "url", account.url.c_str(), "username",
                                          account.username.c_str(), nullptr));
}

TablePtr no_attributes() {
  return TablePtr(g_hash_table_new(g_str_hash, g_str_equal));
}

bool belongs_to(SecretItem* item, const WebDavAccount& account) {
  const TablePtr attributes(secret_item_get_attributes(item));
  const auto* url = static_cast<const char*>(g_hash_table_lookup(attributes.get(), "url"));
  const auto* username = static_cast<const char*>(g_hash_table_lookup(attributes.get(), "username"));
  return url != nullptr && username != nullptr && account.url == url && account.username == username;
}

// Deletes the entries of every account but `kept`, so the program holds one entry at most.
Result<void> remove_other_accounts(SecretService* service, const WebDavAccount& kept, GCancellable* cancel) {
  GErrorSlot error;
  const ItemListPtr items(secret_service_search_sync(service, &webdav_schema(), no_attributes().get(),
                                                     SECRET_SEARCH_ALL, cancel, error.out()));
  if (error.set()) return error.fail(kStoreFailed);
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (belongs_to(item, kept)) continue;
    if (!secret_item_delete_sync(item, cancel, error.out())) return error.fail(kStoreFailed);
  }
  return {};
}

// Calls that were given up on and still run. While one does, the service is taken as not answering,
// so no caller waits again and at most one call is ever inside libsecret.
std::atomic<int> abandoned_calls{0};

// One call at a time, whichever it is (a store is a write followed by a sweep of other entries); a caller
// waits at most `bound` for its turn. A condition variable rather than a timed mutex: ThreadSanitizer
// does not see the timed lock, and so neither the order that it gives.
class Turns {
 public:
  bool take(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!given_back_.wait_for(lock, bound, [this] { return !taken_; })) return false;
    taken_ = true;
    return true;
  }
  void give_back() {
    {
      const std::lock_guard lock(mutex_);
      taken_ = false;
    }
    given_back_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable given_back_;
  bool taken_ = false;
};
// Made on first use: a condition variable is not constant data, and most runs never reach the store.
Turns& turns() {
  static Turns the_turns;
  return the_turns;
}

// Gives the turn back when the call's scope ends, whichever way.
struct TurnHeld {
  ~TurnHeld() { turns().give_back(); }
};

// Runs `call` (a function of a GCancellable*) on a thread of its own and waits at most the answer bound
// for it; a bus that accepts and never answers would otherwise hold the caller for good. The call
// owns copies of everything it reads, since it may outlive the caller.
template <class T, class Call>
Result<T> bounded(Call call) {
  const std::chrono::milliseconds bound(answer_bound_ms.load());
  if (!turns().take(bound)) return fail(kNoAnswer);
  const TurnHeld held{};
  if (abandoned_calls.load() > 0) return fail(kNoAnswer);

  struct Shared {
    std::promise<Result<T>> answer;
    std::unique_ptr<GCancellable, ObjectUnref> cancel{g_cancellable_new()};
    std::atomic<bool> one_side_left{false};  // the worker finished or the caller gave up; whoever is second
                                             // settles abandoned_calls
  };
  auto shared = std::make_shared<Shared>();
  auto answer = shared->answer.get_future();
  std::thread worker([shared, call = std::move(call)]() mutable {
    shared->answer.set_value(call(shared->cancel.get()));
    if (shared->one_side_left.exchange(true)) --abandoned_calls;
  });
  if (answer.wait_for(bound) == std::future_status::ready) {
    worker.join();
    return answer.get();
  }

  worker.detach();
  g_cancellable_cancel(shared->cancel.get());
  ++abandoned_calls;
  if (shared->one_side_left.exchange(true)) --abandoned_calls;  // it ended in the meantime
  return fail(kNoAnswer);
}

}  // namespace

void set_answer_bound(std::chrono::milliseconds bound) {
  answer_bound_ms = bound.count();
}

Result<void> store(const WebDavAccount& account, std::string_view password) {
  auto checked = account_attributes(account);
  if (!checked) return std::unexpected(checked.error());
  return bounded<void>([account, password = std::string(password),
                        attributes = std::shared_ptr<GHashTable>(checked->release(), TableUnref{})](
                           GCancellable* cancel) -> Result<void> {
    auto service = connect(cancel);
    if (!service) return std::unexpected(service.error());

    const ValuePtr value(
        secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
    const std::string label = "zantel WebDAV password for " + account.username + " at " + account.url;
    GErrorSlot error;
    // The new entry goes in before the old ones go, so a failure never leaves the account without one.
    if (!secret_service_store_sync(service->get(), &webdav_schema(), attributes.get(),
                                   SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), cancel,
                                   error.out())) {
      return error.fail(kStoreFailed);
    }
    return remove_other_accounts(service->get(), account, cancel);
  });
}

Result<std::optional<std::string>> load(const WebDavAccount& account) {
  auto checked = account_attributes(account);
  if (!checked) return std::unexpected(checked.error());
  return bounded<std::optional<std::string>>(
      [attributes = std::shared_ptr<GHashTable>(checked->release(), TableUnref{})](
          GCancellable* cancel) -> Result<std::optional<std::string>> {
        auto service = connect(cancel);
        if (!service) return std::unexpected(service.error());

        GErrorSlot error;
        const ValuePtr value(secret_service_lookup_sync(service->get(), &webdav_schema(), attributes.get(),
                                                        cancel, error.out()));
        if (error.set()) return error.fail(kLoadFailed);
        if (!value) return std::nullopt;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::string(bytes, length);
      });
}

Result<void> remove() {
  return bounded<void>([](GCancellable* cancel) -> Result<void> {
    auto service = connect(cancel);
    if (!service) return std::unexpected(service.error());

    GErrorSlot error;
    // Clearing nothing reports false with no error.
    secret_service_clear_sync(service->get(), &webdav_schema(), no_attributes().get(), cancel, error.out());
    if (error.set()) return error.fail(kRemoveFailed);
    return {};
  });
}

}  // namespace zantel_lib::platform::secret
