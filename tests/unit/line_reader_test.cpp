/*
 * Checks that LineReader splits the bytes of a ByteSource into the same lines whatever sizes the
 * source's reads and the reader's buffer have. The table cases fix the rules for line ends, Ctrl-Z
 * and the byte-order mark. Random inputs are compared with plainLines. nextPiece and readError are
 * checked for a very long line and for a failing read.
 */
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/links.h"

namespace zuva {
namespace {

// Reads every line of `input`, handed over `chunk` bytes per read, through a reader whose buffer
// holds `bufferSize` bytes. A read error fails the test, so a case cannot pass by stopping early.
std::vector<std::string> readAllLines(std::string_view input, size_t chunk, size_t bufferSize) {
  StringSource source(input, chunk);
  LineReader reader(source, bufferSize);
  std::vector<std::string> lines;
  std::string line;
  while (readLine(reader, line)) lines.push_back(line);
  EXPECT_FALSE(reader.readError());
  return lines;
}

struct LineCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

// A newline ends a line and drops one carriage return just before it. Any other carriage return
// stays in the line, including a last one with no newline after it, so "a\r\r\n" gives "a\r".
// Ctrl-Z ends the input wherever it stands, and the byte-order mark is skipped only as the first
// three bytes.
const LineCase kLineCases[] = {
    {"empty input", "", {}},
    {"one newline", "\n", {""}},
    {"newline ends each line", "ab\ncd\n", {"ab", "cd"}},
    {"last line without line end", "ab\ncd", {"ab", "cd"}},
    {"carriage return and newline", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"lone carriage return stays", "a\rb\r\n\r", {"a\rb", "\r"}},
    {"two carriage returns before newline", "a\r\r\n", {"a\r"}},
    {"empty lines kept", "\n\nx\n\n", {"", "", "x", ""}},
    {"ctrl-z ends the input",
     std::string("ab\ncd\x1A"
                 "ef\ngh\n"),
     {"ab", "cd"}},
    {"ctrl-z right after a line end",
     std::string("ab\n\x1A"
                 "cd"),
     {"ab"}},
    {"ctrl-z first",
     std::string("\x1A"
                 "ab\n"),
     {}},
    {"byte-order mark skipped", "\xEF\xBB\xBF#ignore\n", {"#ignore"}},
    {"byte-order mark alone", "\xEF\xBB\xBF", {}},
    {"byte-order mark only at the start",
     "a\n\xEF\xBB\xBF"
     "b\n",
     {"a",
      "\xEF\xBB\xBF"
      "b"}},
    {"part of a byte-order mark is kept", "\xEF\xBB\n", {"\xEF\xBB"}},
    {"NUL and high bytes are ordinary",
     std::string("a\0b\n\xFF\x80\n", 7),
     {std::string("a\0b", 3), "\xFF\x80"}},
};

TEST(LineReader, SplitsLinesAtEveryChunkAndBufferSize) {
  for (const LineCase& c : kLineCases) {
    for (size_t buffer : {4, 5, 7, 64 * 1024}) {
      // Chunks run from one byte to one more than the input, so the input is cut at every place a
      // read can cut it. Buffers of 4, 5 and 7 bytes are shorter than several lines.
      for (size_t chunk = 1; chunk <= c.input.size() + 1; ++chunk) {
        EXPECT_EQ(readAllLines(c.input, chunk, buffer), c.lines)
            << c.name << ", chunk " << chunk << ", buffer " << buffer;
      }
    }
  }
}

// The lines of `input`, which holds no Ctrl-Z and starts with no byte-order
// mark, split the plain way.
std::vector<std::string> plainLines(const std::string& input) {
  // A carriage return is dropped only when a newline follows it, so "x\r\ny\r" gives {"x", "y\r"}.
  // The loop stops at the last byte and adds no empty line after a final newline.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < input.size()) {
    size_t nl = input.find('\n', start);
    std::string line =
        input.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = nl == std::string::npos ? input.size() : nl + 1;
  }
  return lines;
}

// Random lines of every length around and past the buffer's, line ends at
// every place of the buffer, the buffer refilled in the middle of a line:
// the same lines as the plain split.
TEST(LineReader, SplitsRandomLinesAsThePlainSplitDoes) {
  uint32_t state = 20261213;
  // A fixed multiply-and-add step, wrapping in uint32_t, so every run draws the same inputs;
  // next(n) is always below n.
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    std::string input;
    while (input.size() < 3000) {
      // One line in four is up to 299 bytes, past most of the buffers tried; the rest are up to
      // 69. One end in eight is "\r\n" and one in eight a lone "\r", which does not end the line.
      const size_t length = next(4) == 0 ? next(300) : next(70);
      for (size_t i = 0; i < length; ++i) input += static_cast<char>('a' + next(20));
      const uint32_t end = next(8);
      input += end == 0 ? "\r\n" : end == 1 ? "\r" : "\n";
    }
    // Removing the last byte leaves either no end, or a trailing "\r" that plainLines keeps.
    if (round % 2) input.pop_back();  // no line end after the last line
    const std::vector<std::string> expected = plainLines(input);
    for (size_t buffer : {4, 63, 64, 65, 100, 129, 1000, 64 * 1024})
      for (size_t chunk : {1, 13, 64, 700, 5000})
        ASSERT_EQ(readAllLines(input, chunk, buffer), expected)
            << "round " << round << ", buffer " << buffer << ", chunk " << chunk;
  }
}

TEST(LineReader, LongLineComesInBoundedPieces) {
  std::string input(100000, 'x');
  input += "\r\nshort\r";
  StringSource source(input, 999);
  LineReader reader(source, 256);
  std::vector<std::string> lines(1);
  LinePiece piece;
  size_t pieces = 0;
  // The last piece ends its line even with no newline after it. That adds an empty entry, which
  // pop_back removes.
  while (reader.nextPiece(piece)) {
    ++pieces;
    EXPECT_LE(piece.bytes.size(), 256u);
    lines.back() += std::string(piece.bytes);
    if (piece.endsLine) lines.emplace_back();
  }
  lines.pop_back();
  EXPECT_GT(pieces, 100000u / 256);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(100000, 'x'));
  EXPECT_EQ(lines[1], "short\r");
}

class FailingSource : public ByteSource {
 public:
  ReadResult read(char* buffer, size_t capacity) override {
    if (sent_) return {0, true};
    sent_ = true;
    std::string_view bytes = "ab\ncd";
    size_t n = std::min(capacity, bytes.size());
    bytes.copy(buffer, n);
    return {n, false};
  }

 private:
  bool sent_ = false;
};

TEST(LineReader, ReadErrorIsReportedNotTakenForTheEnd) {
  FailingSource source;
  LineReader reader(source);
  std::string line;
  ASSERT_TRUE(readLine(reader, line));
  EXPECT_EQ(line, "ab");
  while (readLine(reader, line)) {
  }
  EXPECT_TRUE(reader.readError());
}

}  // namespace
}  // namespace zuva
