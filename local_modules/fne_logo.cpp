#include "local_modules/fne_logo.hpp"

#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>  // after windows.h, whose types it uses
#else
#include <openssl/evp.h>
#endif

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bridge::local {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 8> kImageExtensions = {"png", "jpg",  "jpeg", "gif",
                                                              "bmp", "webp", "svg",  "ico"};

std::string extension_of(const fs::path& path) {
  std::string ext = platform::path_to_utf8(path.extension());
  if (!ext.empty()) ext.erase(0, 1);
  return to_lower(ext);
}

bool is_image_name(const fs::path& path) {
  const std::string ext = extension_of(path);
  for (std::string_view allowed : kImageExtensions) {
    if (ext == allowed) return true;
  }
  return false;
}

// An existing image file within the size cap; the link target's name counts
// too, so "logo.png" pointing at config.json is refused.
bool is_servable(const fs::path& path) {
  std::error_code ec;
  if (!is_image_name(path) || !fs::is_regular_file(path, ec)) return false;
  const fs::path target = fs::canonical(path, ec);
  if (ec || !is_image_name(target)) return false;
  const auto size = fs::file_size(target, ec);
  return !ec && size <= kMaxLogoBytes;
}

std::string base64(const std::string& bytes) {
#ifdef _WIN32
  if (bytes.empty()) return "";
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const auto size = static_cast<DWORD>(bytes.size());
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD length = 0;
  if (!CryptBinaryToStringA(data, size, flags, nullptr, &length)) return "";
  std::string out(length, '\0');
  if (!CryptBinaryToStringA(data, size, flags, out.data(), &length)) return "";
  out.resize(length);
  return out;
#else
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
#endif
}

}  // namespace

Json _sq_fne_logo(const Json& params) {
  const std::string path_text = to_text(member(params, "path"));
  const fs::path path = platform::path_from_utf8(path_text);
  if (path_text.empty() || !is_servable(path)) {
    return Json{{"error", "File not found: " + path_text}};
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    return Json{{"error", "Lecture du fichier impossible: " + path_text}};
  }
  return Json{{"content_b64", base64(bytes)}, {"ext", extension_of(path)}, {"path", path_text}};
}

}  // namespace bridge::local
