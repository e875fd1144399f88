#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace veq {

// Text that only grows, kept in one block that the allocator extends in place where it can
// (a large block is remapped, not copied): what has been appended is neither copied again
// nor its memory touched a second time as the text grows, which std::string's
// allocate-copy-free growth does on every doubling.
class GrowingText {
 public:
  GrowingText() = default;
  GrowingText(const GrowingText&) = delete;
  GrowingText& operator=(const GrowingText&) = delete;
  ~GrowingText() { std::free(data_); }

  void Clear() { size_ = 0; }

  void Append(std::string_view text) {
    if (text.empty()) return;
    if (text.size() > capacity_ - size_) Grow(size_ + text.size());
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }

  std::string_view View() const { return {data_, size_}; }
  std::string Text() const { return std::string(View()); }

 private:
  void Grow(std::size_t needed) {
    std::size_t capacity = capacity_ < kFirstCapacity ? kFirstCapacity : capacity_;
    while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
  }

  static constexpr std::size_t kFirstCapacity = 4096;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace veq
