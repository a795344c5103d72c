// Heap blocks of exact sizes.  A request that cannot be met gives an empty
// block and leaves the answer to the caller: lower layers report it, the
// engine ends with its memory message.  Blocks start zeroed so that a run
// never depends on what the heap held before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tk {

using Block = std::unique_ptr<uint8_t[]>;

template <class T>
std::unique_ptr<T[]> request(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

inline Block request_bytes(size_t size) { return request<uint8_t>(size); }

}  // namespace tk
