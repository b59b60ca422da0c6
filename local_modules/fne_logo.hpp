#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>

namespace bridge::local {

// Largest logo served, in bytes.
inline constexpr std::uintmax_t kMaxLogoBytes = 5U << 20U;

// `local/fne/logo`: the image file named by `path` as Base64, in one map.
// Only image files (png, jpg, jpeg, gif, bmp, webp, svg, ico) of at most
// kMaxLogoBytes are served; any other path gets the not-found map, so the
// endpoint cannot hand out configuration files or anything else.
Json _sq_fne_logo(const Json& params);

}  // namespace bridge::local
