// A name kept in 16 bytes: up to 15 characters in place, a longer one on the heap. Netlists hold
// a name for every block and net, millions of them, nearly all short; std::string spends 32
// bytes on each.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace ploxen {

class CompactName {
public:
  CompactName() { set_inline_size(0); }
  CompactName(std::string_view text) { assign(text); } // NOLINT: names are given as text
  CompactName(const char* text) : CompactName(std::string_view(text)) {}
  CompactName(const std::string& text) : CompactName(std::string_view(text)) {}
  CompactName(const CompactName& other) { assign(other.view()); }
  CompactName(CompactName&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  CompactName& operator=(const CompactName& other) {
    if (this != &other)
      *this = other.view();
    return *this;
  }
  CompactName& operator=(CompactName&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_inline_size(0);
    }
    return *this;
  }
  CompactName& operator=(std::string_view text) {
    // The text may be part of this name: it is copied before the old storage goes.
    CompactName copy(text);
    return *this = std::move(copy);
  }
  CompactName& operator=(const char* text) { return *this = std::string_view(text); }
  CompactName& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~CompactName() { release(); }

  size_t size() const { return on_heap() ? heap().size : kInline - bytes_[kInline]; }
  bool empty() const { return size() == 0; }
  // The characters, followed by a NUL.
  const char* c_str() const { return on_heap() ? heap().text : bytes_; }
  const char* data() const { return c_str(); }
  std::string_view view() const { return {c_str(), size()}; }
  operator std::string_view() const { return view(); } // NOLINT: reads as the text it holds

  friend bool operator==(const CompactName& a, const CompactName& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CompactName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactName& a, const char* b) { return a.view() == b; }
  friend bool operator==(const CompactName& a, const std::string& b) { return a.view() == b; }
  // Joined to text as a std::string would be.
  friend std::string operator+(std::string_view a, const CompactName& b) {
    return std::string(a).append(b.view());
  }
  friend std::string operator+(const CompactName& a, std::string_view b) {
    return std::string(a.view()).append(b);
  }
  friend std::string operator+(const char* a, const CompactName& b) {
    return std::string_view(a) + b;
  }
  friend std::string operator+(const CompactName& a, const char* b) {
    return a + std::string_view(b);
  }
  friend std::string operator+(const std::string& a, const CompactName& b) {
    return std::string_view(a) + b;
  }
  friend std::string operator+(const CompactName& a, const std::string& b) {
    return a + std::string_view(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const CompactName& name) {
    return out << name.view();
  }
  friend void swap(CompactName& a, CompactName& b) noexcept {
    char bytes[sizeof a.bytes_];
    std::memcpy(bytes, a.bytes_, sizeof bytes);
    std::memcpy(a.bytes_, b.bytes_, sizeof bytes);
    std::memcpy(b.bytes_, bytes, sizeof bytes);
  }

private:
  // In place, bytes_[kInline] is kInline - size: 0 for a name of 15 characters, so that it ends
  // the text as its NUL. On the heap, it is kHeapTag and the first bytes hold a HeapText.
  static constexpr size_t kInline = 15;
  static constexpr char kHeapTag = static_cast<char>(0x80);
  struct HeapText {
    char* text;
    uint32_t size;
  };

  bool on_heap() const { return bytes_[kInline] == kHeapTag; }
  HeapText heap() const {
    HeapText h;
    std::memcpy(&h, bytes_, sizeof h);
    return h;
  }
  void set_inline_size(size_t size) {
    bytes_[size] = '\0';
    bytes_[kInline] = static_cast<char>(kInline - size);
  }
  void assign(std::string_view text) {
    if (text.size() <= kInline) {
      if (!text.empty())
        std::memcpy(bytes_, text.data(), text.size());
      set_inline_size(text.size());
      return;
    }
    HeapText h{new char[text.size() + 1], static_cast<uint32_t>(text.size())};
    std::memcpy(h.text, text.data(), text.size());
    h.text[text.size()] = '\0';
    std::memcpy(bytes_, &h, sizeof h);
    bytes_[kInline] = kHeapTag;
  }
  void release() {
    if (on_heap())
      delete[] heap().text;
  }

  alignas(8) char bytes_[16];
};

static_assert(sizeof(CompactName) == 16);

} // namespace ploxen
