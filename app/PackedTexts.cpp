#include "app/PackedTexts.h"

#include <algorithm>
#include <cstring>

namespace zol {

namespace {
// Large enough that a block's own cost vanishes, small enough that a short list holds little.
constexpr std::uint32_t kBlockBytes = 64 * 1024;

// A text's head: its byte count shifted left once, the low bit set for UTF-16 units, in groups
// of seven bits, low first, each but the last with its high bit set. A head written over an
// older one keeps that one's length, padded with empty groups.

std::size_t headSize(std::uint64_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

void writeHead(char* out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char group = value & 0x7F;
    value >>= 7;
    if (i + 1 < size) group |= 0x80;
    out[i] = static_cast<char>(group);
  }
}

std::uint64_t readHead(const char* in, std::size_t* size) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (int shift = 0;; shift += 7) {
    const auto group = static_cast<unsigned char>(in[i++]);
    value |= std::uint64_t(group & 0x7F) << shift;
    if (!(group & 0x80)) break;
  }
  *size = i;
  return value;
}

bool isHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The UTF-8 bytes of the text, or -1 when it holds a lone surrogate or begins with a byte-order
// mark (which a decoder may drop): such a text keeps its UTF-16 units.
qsizetype utf8Size(QStringView text) {
  const char16_t* s = text.utf16();
  const qsizetype n = text.size();
  if (n > 0 && s[0] == 0xFEFF) return -1;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (isHigh(c)) {
      if (i + 1 >= n || !isLow(s[i + 1])) return -1;
      bytes += 4;
      ++i;
    } else if (isLow(c)) {
      return -1;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

void writeUtf8(char* out, QStringView text) {
  const char16_t* s = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (isHigh(char16_t(c))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[++i]) - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// The text's head value and payload bytes.
std::pair<std::uint64_t, std::size_t> measure(QStringView text) {
  const qsizetype utf8 = utf8Size(text);
  if (utf8 >= 0) return {std::uint64_t(utf8) << 1, std::size_t(utf8)};
  const std::size_t wide = std::size_t(text.size()) * sizeof(char16_t);
  return {(std::uint64_t(wide) << 1) | 1, wide};
}

void writePayload(char* out, std::uint64_t head, QStringView text) {
  if (head & 1) {
    std::memcpy(out, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
  } else {
    writeUtf8(out, text);
  }
}

PackedTexts::Place placeOf(std::uint32_t block, std::uint32_t offset) {
  return (PackedTexts::Place(block) << 32) | offset;
}
std::uint32_t blockOf(PackedTexts::Place place) { return std::uint32_t(place >> 32); }
std::uint32_t offsetOf(PackedTexts::Place place) { return std::uint32_t(place); }
}  // namespace

PackedTexts::Place PackedTexts::append(QStringView text) {
  const auto [head, payload] = measure(text);
  const std::size_t need = headSize(head) + payload;
  if (blocks_.empty() || blocks_.back().size - used_ < need) {
    // A text longer than a block gets a block of its own size.
    const auto size = static_cast<std::uint32_t>(std::max<std::size_t>(kBlockBytes, need));
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    held_ += size;
    used_ = 0;
  }
  const Place place = placeOf(firstBlock_ + std::uint32_t(blocks_.size() - 1), used_);
  char* out = blocks_.back().bytes.get() + used_;
  writeHead(out, head, headSize(head));
  writePayload(out + headSize(head), head, text);
  used_ += std::uint32_t(need);
  return place;
}

const char* PackedTexts::at(Place place) const {
  return blocks_[blockOf(place) - firstBlock_].bytes.get() + offsetOf(place);
}

QString PackedTexts::text(Place place) const {
  const char* in = at(place);
  std::size_t headBytes = 0;
  const std::uint64_t head = readHead(in, &headBytes);
  const auto bytes = static_cast<qsizetype>(head >> 1);
  in += headBytes;
  if (!(head & 1)) return QString::fromUtf8(in, bytes);
  QString wide(bytes / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
  std::memcpy(wide.data(), in, std::size_t(bytes));
  return wide;
}

bool PackedTexts::replace(Place place, QStringView text) {
  char* out = at(place);
  std::size_t oldHeadBytes = 0;
  const std::uint64_t oldHead = readHead(out, &oldHeadBytes);
  const auto [head, payload] = measure(text);
  if (headSize(head) > oldHeadBytes || payload > (oldHead >> 1)) return false;
  writeHead(out, head, oldHeadBytes);
  writePayload(out + oldHeadBytes, head, text);
  return true;
}

void PackedTexts::dropBefore(Place place) {
  const std::uint32_t block = blockOf(place);
  while (!blocks_.empty() && firstBlock_ < block) {
    held_ -= blocks_.front().size;
    blocks_.pop_front();
    ++firstBlock_;
  }
}

void PackedTexts::dropAfter(Place place) {
  const std::uint32_t block = blockOf(place);
  while (!blocks_.empty() && firstBlock_ + blocks_.size() - 1 > block) {
    held_ -= blocks_.back().size;
    blocks_.pop_back();
  }
  if (blocks_.empty()) return;
  std::size_t headBytes = 0;
  const std::uint64_t head = readHead(at(place), &headBytes);
  used_ = offsetOf(place) + std::uint32_t(headBytes + (head >> 1));
}

void PackedTexts::clear() {
  std::deque<Block>().swap(blocks_);
  firstBlock_ = 0;
  used_ = 0;
  held_ = 0;
}

}  // namespace zol
