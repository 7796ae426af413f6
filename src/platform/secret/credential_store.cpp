#include "platform/secret/credential_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <mutex>

namespace zantel_lib::platform::secret {
namespace {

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

// One process-wide lock: a store is a write followed by a sweep of other accounts' entries.
std::mutex& store_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The shared service connection with an open session; failing here means no Secret Service answers.
Result<ServicePtr> connect() {
  GErrorSlot error;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out());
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
Result<void> remove_other_accounts(SecretService* service, const WebDavAccount& kept) {
  GErrorSlot error;
  const ItemListPtr items(secret_service_search_sync(service, &webdav_schema(), no_attributes().get(),
                                                     SECRET_SEARCH_ALL, nullptr, error.out()));
  if (error.set()) return error.fail(kStoreFailed);
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (belongs_to(item, kept)) continue;
    if (!secret_item_delete_sync(item, nullptr, error.out())) return error.fail(kStoreFailed);
  }
  return {};
}

}  // namespace

Result<void> store(const WebDavAccount& account, std::string_view password) {
  auto attributes = account_attributes(account);
  if (!attributes) return std::unexpected(attributes.error());
  const std::lock_guard lock(store_mutex());
  auto service = connect();
  if (!service) return std::unexpected(service.error());

  const ValuePtr value(secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
  const std::string label = "zantel WebDAV password for " + account.username + " at " + account.url;
  GErrorSlot error;
  // The new entry goes in before the old ones go, so a failure never leaves the account without one.
  if (!secret_service_store_sync(service->get(), &webdav_schema(), attributes->get(),
                                 SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr,
                                 error.out())) {
    return error.fail(kStoreFailed);
  }
  return remove_other_accounts(service->get(), account);
}

Result<std::optional<std::string>> load(const WebDavAccount& account) {
  auto attributes = account_attributes(account);
  if (!attributes) return std::unexpected(attributes.error());
  const std::lock_guard lock(store_mutex());
  auto service = connect();
  if (!service) return std::unexpected(service.error());

  GErrorSlot error;
  const ValuePtr value(
      secret_service_lookup_sync(service->get(), &webdav_schema(), attributes->get(), nullptr, error.out()));
  if (error.set()) return error.fail(kLoadFailed);
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::string(bytes, length);
}

Result<void> remove() {
  const std::lock_guard lock(store_mutex());
  auto service = connect();
  if (!service) return std::unexpected(service.error());

  GErrorSlot error;
  // Clearing nothing reports false with no error.
  secret_service_clear_sync(service->get(), &webdav_schema(), no_attributes().get(), nullptr, error.out());
  if (error.set()) return error.fail(kRemoveFailed);
  return {};
}

}  // namespace zantel_lib::platform::secret
