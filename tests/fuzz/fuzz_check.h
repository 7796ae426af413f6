// What the fuzz targets share: the libFuzzer entry point they define, and the property check that
// turns a broken promise into a crash, so the engine keeps the input and the replay test fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zantel_fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Aborts with `what` and the text it concerns when `ok` is false.
inline void check(bool ok, const char* what, std::string_view about = {}) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\n  about: ", what);
  std::fwrite(about.data(), 1, about.size(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace zantel_fuzz
