/*
 * Streams each line piece through the linker into the page, and ends a line in the linker wherever
 * a piece ends one.
 */
#include "page/page_body.h"

namespace zuva {

void writePageBody(LineReader& lines, CharacterLinker& linker, PageWriter& out,
                   std::string_view lineEnd) {
  bool firstLine = true;
  bool atLineStart = true;
  LinePiece piece;
  while (!out.failed() && lines.nextPiece(piece)) {
    // The break goes before a line rather than after it, so nothing follows the last line.
    if (atLineStart && !firstLine) {
      out.write("<br>");
      out.write(lineEnd);
    }
    firstLine = false;
    linker.linkLine(piece.bytes, out);
    if (piece.endsLine) linker.endLine(out);
    atLineStart = piece.endsLine;
  }
}

}  // namespace zuva
