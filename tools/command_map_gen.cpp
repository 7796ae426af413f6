// Build step: writes the page's command map as TypeScript from the command table.
//
//   zantel_command_map_gen <output .ts>
//
// Each command's argument record comes from its row's readers (the injected ones are not the page's to
// send), its result from the Answer<T> its body declares, and every record and enumeration these reach from
// their JSON descriptors. A record the page receives is declared as the codecs write it (a none written as
// null is `k: T | null`, one left out `k?: T`), a record it sends as they read it (optional and defaulted
// keys may be left out; `<name>Sent` when the page also receives it); an enumeration is the union of its
// written texts. After the map, the texts of the refusals the page words in the user's language.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "commands/asset_commands.h"
#include "commands/asset_xirr_command.h"
#include "commands/command_args.h"
#include "commands/currency_commands.h"
#include "commands/data_commands.h"
#include "commands/life_event_commands.h"
#include "commands/mcp_commands.h"
#include "commands/mcp_status_json.h"
#include "commands/portfolio_overview_command.h"
#include "commands/sandbox_commands.h"
#include "commands/settings_commands.h"
#include "commands/snapshot_commands.h"
#include "commands/timeline_commands.h"
#include "commands/update_commands.h"
#include "commands/webdav_commands.h"
#include "model/analysis_json.h"
#include "model/asset_json.h"
#include "model/backup_json.h"
#include "model/enums_json.h"
#include "model/institution_json.h"
#include "model/life_event_json.h"
#include "model/service_replies_json.h"
#include "model/settings_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"
#include "service/refusal_texts.h"

namespace {

using namespace zantel_lib;
namespace json = platform::json;

template <class T>
struct Ts;

// Which form a record is declared in: as the codecs write it (a record the page receives), or as they
// read it (a record the page sends, whose optional and defaulted keys it may leave out). A record of both
// kinds whose read form differs is declared twice, the read form as `<name>Sent`.
enum class Form { written, read };

// The declarations met so far; a name given to two C++ types stops the run.
class Declarations {
 public:
  Form form = Form::written;

  // The name `type` is declared under in the current form, declaring it on first sight as
  // "export <keyword> <name><body>".
  std::string declare(std::string_view keyword, std::string_view name, std::type_index type,
                      const std::string& body) {
    auto& chosen = form == Form::written ? written_names_ : read_names_;
    if (const auto it = chosen.find(type); it != chosen.end()) return it->second;
    std::string declared(name);
    if (form == Form::read) {
      const auto written = written_bodies_.find(type);
      if (written != written_bodies_.end() && written->second == body) return chosen[type] = declared;
      if (written != written_bodies_.end()) declared += "Sent";
    } else {
      written_bodies_.emplace(type, body);
    }
    const auto [owner, inserted] = owners_.emplace(declared, type);
    if (!inserted && owner->second != type) {
      std::fprintf(stderr, "command_map_gen: two types are both named %s\n", declared.c_str());
      std::exit(1);
    }
    texts_.emplace(declared, "export " + std::string(keyword) + " " + declared + body);
    return chosen[type] = declared;
  }
  const std::map<std::string, std::string>& texts() const { return texts_; }

 private:
  std::map<std::type_index, std::string> written_names_;
  std::map<std::type_index, std::string> read_names_;
  std::map<std::type_index, std::string> written_bodies_;
  std::map<std::string, std::type_index> owners_;
  std::map<std::string, std::string> texts_;
};

// A key as a property name: quoted unless it is a plain identifier.
std::string property(std::string_view key) {
  const bool plain =
      !key.empty() && std::isdigit(static_cast<unsigned char>(key[0])) == 0 &&
      key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$") ==
          std::string_view::npos;
  return plain ? std::string(key) : "'" + std::string(key) + "'";
}

// A text as a TypeScript string literal (UTF-8 kept as it is).
std::string string_literal(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
      out += escaped;
      continue;
    }
    out += c;
  }
  return out + "'";
}

// `type` as an array element: a union needs its parentheses.
std::string element(const std::string& type) {
  return type.find(" | ") == std::string::npos ? type + "[]" : "(" + type + ")[]";
}

// `type` or null (a float as written is nullable already).
std::string nullable(const std::string& type) {
  return type.ends_with(" | null") ? type : type + " | null";
}

template <class T>
std::string ts(Declarations& d) {
  return Ts<T>::of(d);
}

template <class T>
requires std::is_integral_v<T>
struct Ts<T> {
  static std::string of(Declarations&) { return std::is_same_v<T, bool> ? "boolean" : "number"; }
};
// The writer writes a float that is not finite as null; the reader takes a number only.
template <class T>
requires std::is_floating_point_v<T>
struct Ts<T> {
  static std::string of(Declarations& d) { return d.form == Form::written ? "number | null" : "number"; }
};
template <>
struct Ts<std::string> {
  static std::string of(Declarations&) { return "string"; }
};
template <>
struct Ts<platform::Decimal> {
  static std::string of(Declarations&) { return "Decimal"; }
};
template <>
struct Ts<platform::uuid::Uuid> {
  static std::string of(Declarations&) { return "Uuid"; }
};
template <>
struct Ts<platform::time::Date> {
  static std::string of(Declarations&) { return "DateText"; }
};
template <>
struct Ts<platform::time::Timestamp> {
  static std::string of(Declarations&) { return "Timestamp"; }
};
template <class T>
struct Ts<std::optional<T>> {
  static std::string of(Declarations& d) { return nullable(ts<T>(d)); }
};
template <class T>
struct Ts<std::vector<T>> {
  static std::string of(Declarations& d) { return element(ts<T>(d)); }
};
template <class T>
struct Ts<std::map<std::string, T>> {
  static std::string of(Declarations& d) { return "Record<string, " + ts<T>(d) + ">"; }
};
template <class A, class B>
struct Ts<std::pair<A, B>> {
  static std::string of(Declarations& d) { return "[" + ts<A>(d) + ", " + ts<B>(d) + "]"; }
};

template <json::Enumerated E>
struct Ts<E> {
  static std::string of(Declarations& d) {
    std::string body = " =";
    for (const auto& [variant, written] : json::Enum<E>::written) body += " '" + std::string(written) + "' |";
    body.resize(body.size() - 2);
    return d.declare("type", json::Enum<E>::name, typeid(E), body + ";\n");
  }
};

template <class T, class M>
std::string field(Declarations& d, const json::RequiredField<T, M>& f, json::Absent) {
  return property(f.key) + ": " + ts<M>(d);
}
template <class T, class M>
std::string field(Declarations& d, const json::DefaultedField<T, M>& f, json::Absent) {
  return property(f.key) + (d.form == Form::read ? "?: " : ": ") + ts<M>(d);
}
template <class T, class X>
std::string field(Declarations& d, const json::OptionalField<T, X>& f, json::Absent absent) {
  if (d.form == Form::read) return property(f.key) + "?: " + nullable(ts<X>(d));
  if (f.omit_when_none || absent == json::Absent::Omit) return property(f.key) + "?: " + ts<X>(d);
  return property(f.key) + ": " + nullable(ts<X>(d));
}

template <json::Described T>
struct Ts<T> {
  static std::string of(Declarations& d) {
    using D = json::Describe<T>;
    std::string body = " {\n";
    std::apply([&](const auto&... f) { ((body += "  " + field(d, f, json::absent_of<T>()) + ";\n"), ...); },
               D::fields);
    return d.declare("interface", D::name, typeid(T), body + "}\n");
  }
};

// What a reader asks of the page: nothing for an injected value, else its key and type.
template <class Reader>
std::string argument(Declarations&, const Reader&) {
  return {};
}
template <class T>
std::string argument(Declarations& d, const commands::args::Required<T>& r) {
  return property(r.key) + ": " + ts<T>(d);
}
template <class T>
std::string argument(Declarations& d, const commands::args::Optional<T>& r) {
  return property(r.key) + "?: " + nullable(ts<T>(d));
}

inline std::string argument(Declarations& d, const commands::args::TextInPlace& r) {
  return argument(d, commands::args::Required<std::string>{r.key});
}

template <class Body>
struct AnswerOf;
template <class T, class... Params>
struct AnswerOf<commands::Answer<T>(Params...)> {
  using type = T;
};

template <class Body>
std::string result(Declarations& d) {
  using Result = typename AnswerOf<Body>::type;
  if constexpr (std::is_void_v<Result>) {
    return "null";
  } else {
    return ts<Result>(d);
  }
}

template <class... Readers>
std::string arguments(Declarations& d, const Readers&... readers) {
  std::string args;
  for (const std::string& one : {std::string(), argument(d, readers)...}) {
    if (!one.empty()) args += (args.empty() ? "" : "; ") + one;
  }
  return args.empty() ? "NoArgs" : "{ " + args + " }";
}

struct Row {
  std::string name;
  std::string result;
  std::string args;
};

std::string command_map() {
  using namespace commands;
  using namespace commands::args;
  Declarations d;
  std::vector<Row> rows;
  // The results first, so that a record the page both receives and sends keeps its name as written.
#define COMMAND(name, runs, body, ...) rows.push_back({name, result<decltype(body)>(d), {}});
#include "commands/command_rows.def"
#undef COMMAND
  d.form = Form::read;
  auto row = rows.begin();
#define COMMAND(name, runs, body, ...) (row++)->args = arguments(d __VA_OPT__(, ) __VA_ARGS__);
#include "commands/command_rows.def"
#undef COMMAND

  std::string out =
      "// Generated by zantel_command_map_gen (tools/command_map_gen.cpp) from the command table and the\n"
      "// records' JSON descriptors: do not edit. Refresh: cmake --build build --target command_map_refresh\n"
      "\n"
      "// Exact decimals travel as text (\"1.50\"), ids as lower-case UUID text, dates as \"YYYY-MM-DD\" "
      "and\n"
      "// time stamps as RFC 3339 text in UTC. A record the page receives is declared as written, one it "
      "only\n"
      "// sends as read: its optional and defaulted keys may be left out.\n"
      "export type Decimal = string;\n"
      "export type Uuid = string;\n"
      "export type DateText = string;\n"
      "export type Timestamp = string;\n"
      "export type NoArgs = Record<string, never>;\n";
  for (const auto& [name, text] : d.texts()) out += "\n" + text;
  out += "\n// Each command of the page: the argument object it reads and the value it answers with.\n";
  out += "export interface CommandMap {\n";
  for (const Row& r : rows)
    out += "  " + r.name + ": {\n    args: " + r.args + ";\n    result: " + r.result + ";\n  };\n";
  out += "}\n";
  out +=
      "\n// The refusals the page words in the user's language (service/refusal_texts.h), by the page's "
      "name\n"
      "// for each; \"{name}\" stands for the name a refusal quotes.\n"
      "export const REFUSAL_TEXTS = {\n";
  for (const auto& refusal : service::refusals::kAll)
    out += "  " + property(refusal.key) + ": " + string_literal(refusal.text) + ",\n";
  out += "} as const;\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zantel_command_map_gen <output .ts>\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << command_map();
  out.close();
  if (!out) {
    std::fprintf(stderr, "command_map_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
