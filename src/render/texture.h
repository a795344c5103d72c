// The mapping texture's pages: 256x256 texels each, one after another on
// 65536-byte boundaries, so that the two bytes (v, u) index a page and a
// texture wraps at 256 texels both ways.
#pragma once

#include <cstddef>

namespace tk {

constexpr size_t PAGE_BYTES = 65536;
constexpr int TEXTURE_PAGE_SLOTS = 20;
constexpr int TEXTURE_PAGES_LOADED = 11;

}  // namespace tk
