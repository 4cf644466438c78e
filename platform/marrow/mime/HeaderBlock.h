#pragma once
// The one scanner of a message's header block, for the parser and for the small edits of a finished
// message: where each field stands in the raw bytes, its name and its unfolded value. Mail content is
// hostile input: a line that is no field (no colon, a name with blanks or control bytes, a name longer
// than 200 bytes) ends the block, and the body starts there.
#include <QByteArray>
#include <QVector>

namespace marrow::mime {

struct HeaderField {
    QByteArray name;    // as written, without the blanks before the colon
    QByteArray value;   // its lines after the colon joined without their line ends, not trimmed
    int start = 0;      // first byte of the field's first line
    int end = 0;        // one past the line end of its last line
};

struct HeaderBlock {
    QVector<HeaderField> fields;
    int stop = 0;          // where the scan stopped: the blank line, the first line that is no field, or the end
    int bodyOffset = -1;   // first byte of the body: after the blank line, or the first line that is no
                           // field when fields came before it; -1 when none
};

// The header block of the section [start, end) of raw; continuation lines belong to the field above them.
HeaderBlock scanHeaderBlock(const QByteArray& raw, int start, int end);

}
