#pragma once

#include <filesystem>
#include <optional>

namespace bridge::net {

// Where the platform's certificate may chain to besides the system store
// (a private CA, or the test suite's self-signed certificate). The Windows
// build trusts the Windows certificate store only and ignores it.
struct TlsOptions {
  std::optional<std::filesystem::path> extra_ca_file;
};

}  // namespace bridge::net
