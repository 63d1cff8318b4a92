/*
 * Decides what the bytes from an ESC hold by the byte after it: a CSI, a string ended by BEL or
 * ESC "\", intermediate bytes and a final, or one final byte. Only the first kLongestSequence
 * bytes are looked at. Where they run out undecided, the result is incomplete when nothing lies
 * past them and noSequence when more does.
 */
#include "page/escape_reader.h"

#include <cstdint>

namespace zuva {

namespace {

template <unsigned char kLow, unsigned char kHigh>
bool inRange(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= kLow && byte <= kHigh;
}

bool startsString(char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

}  // namespace

SequenceScan scanSequence(std::string_view bytes) {
  assert(!bytes.empty() && bytes[0] == kEscape);
  // Past the longest sequence nothing can complete one.
  const bool tooLong = bytes.size() > kLongestSequence;
  const std::string_view seen = bytes.substr(0, kLongestSequence);
  const size_t n = seen.size();
  // Example: 5000 bytes of "ESC [" and digits give noSequence, while the same bytes cut at 100
  // give incomplete.
  const SequenceScan cut{tooLong ? SequenceScan::noSequence : SequenceScan::incomplete, 0};
  const SequenceScan none{SequenceScan::noSequence, 0};
  if (n < 2) return cut;
  const char introducer = seen[1];
  size_t i = 2;
  if (introducer == '[') {
    // Parameter bytes are the bytes whose high half is 3: eight at a time
    // while a whole word of them remains, in any byte order.
    constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kParameters = 0x3030303030303030;
    uint64_t word;
    while (n - i >= sizeof word) {
      std::memcpy(&word, seen.data() + i, sizeof word);
      // The first word holding a byte outside 0x30-0x3F ends the fast loop, and the byte loop goes
      // on from that word's first byte.
      if ((word & kHighHalves) != kParameters) break;
      i += sizeof word;
    }
    while (i < n && inRange<0x30, 0x3F>(seen[i])) ++i;
    while (i < n && inRange<0x20, 0x2F>(seen[i])) ++i;
    if (i == n) return cut;
    return inRange<0x40, 0x7E>(seen[i]) ? SequenceScan{SequenceScan::complete, i + 1} : none;
  }
  if (startsString(introducer)) {
    for (; i < n; ++i) {
      if (seen[i] == '\a') return {SequenceScan::complete, i + 1};
      if (seen[i] == '\n') return none;
      if (seen[i] == kEscape) {
        // An ESC as the last byte looked at leaves the string undecided.
        if (i + 1 == n) return cut;
        return seen[i + 1] == '\\' ? SequenceScan{SequenceScan::complete, i + 2} : none;
      }
    }
    return cut;
  }
  if (inRange<0x20, 0x2F>(introducer)) {
    while (i < n && inRange<0x20, 0x2F>(seen[i])) ++i;
    if (i == n) return cut;
    return inRange<0x30, 0x7E>(seen[i]) ? SequenceScan{SequenceScan::complete, i + 1} : none;
  }
  if (inRange<0x30, 0x7E>(introducer)) return {SequenceScan::complete, 2};
  return none;
}

}  // namespace zuva
