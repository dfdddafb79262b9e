#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace zol {

// Texts kept side by side as UTF-8 in large blocks, for a long list that is read front to back
// and dropped from the front: a text costs its bytes and one or two of length, where a QString
// of its own costs twice its characters and a block's header. A text that is not valid UTF-16
// (a lone surrogate) is kept as its UTF-16 units, so every text comes back exactly as it went in.
class PackedTexts {
 public:
  // Where a text lies; places grow with every text appended.
  using Place = std::uint64_t;

  // Keeps the text after the last one; where it lies.
  Place append(QStringView text);
  // The text at a place appended and not dropped.
  QString text(Place place) const;
  // Writes a text over the one at the place when it needs no more bytes; false (nothing
  // changed) when it does.
  bool replace(Place place, QStringView text);
  // The texts before the place are read no more: the blocks only they used go.
  void dropBefore(Place place);
  // Forgets the texts appended after the one at the place, which stays.
  void dropAfter(Place place);
  void clear();

  // The bytes of the blocks held.
  std::size_t bytesHeld() const { return held_; }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::uint32_t size = 0;
  };
  const char* at(Place place) const;
  char* at(Place place) { return const_cast<char*>(static_cast<const PackedTexts*>(this)->at(place)); }

  std::deque<Block> blocks_;
  std::uint32_t firstBlock_ = 0;  // the number of blocks_.front()
  std::uint32_t used_ = 0;        // bytes used in blocks_.back()
  std::size_t held_ = 0;
};

}  // namespace zol
