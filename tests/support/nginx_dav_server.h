// Debian's nginx as a WebDAV server for tests: started on a free loopback port with a private prefix
// (configuration, htpasswd, DAV folder, temporary folders and logs all inside it), PUT and full put
// paths on, Basic authentication for one user. Stopped and removed when the object ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zantel_test {

class NginxDav {
 public:
  NginxDav(const std::string& user, const std::string& password);
  ~NginxDav();
  NginxDav(const NginxDav&) = delete;
  NginxDav& operator=(const NginxDav&) = delete;

  bool running() const { return pid_ > 0; }
  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/dav", the collection that is served.
  std::string collection_url() const;
  // Where the served collection's files lie.
  std::filesystem::path folder() const { return prefix_.path() / "www" / "dav"; }
  // The request lines nginx logged so far ("PUT /dav/zantel.db HTTP/1.1 201"), oldest first.
  std::vector<std::string> requests() const;

 private:
  TempDir prefix_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zantel_test
