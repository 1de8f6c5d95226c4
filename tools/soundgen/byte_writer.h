/*
 * Collects bytes in one growing buffer for the binary file writers. Integers go out low byte
 * first, strings as raw bytes, and take() hands the whole buffer over at the end.
 */
#pragma once
// Little-endian output for the binary file formats.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

class ByteWriter {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  // 0x1234 is written as 0x34, then 0x12.
  void u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value & 0xFF));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  // Built on u16, so 0x11223344 is written as 44 33 22 11.
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value & 0xFFFF));
    u16(static_cast<std::uint16_t>(value >> 16));
  }
  void text(const std::string& value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }
  // Exactly `size` bytes: cut, or padded with `pad`.
  void fixedText(const std::string& value, std::size_t size, char pad) {
    // Writing "ab" with size 4 and pad ' ' gives 'a', 'b', ' ', ' '. Writing "abcdef" with size 4
    // gives "abcd".
    for (std::size_t i = 0; i < size; ++i)
      u8(static_cast<std::uint8_t>(i < value.size() ? value[i] : pad));
  }
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void append(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace soundgen
