#pragma once

// The characters of a text, HTML or Markdown file, from its bytes, exactly or
// not at all.
//
// The encoding is taken from, in this order: a byte-order mark (UTF-8,
// UTF-16, UTF-32); for HTML, the charset its <meta> tag declares; else the
// bytes themselves: valid UTF-8 is UTF-8; UTF-16 without a mark is told by
// which byte order gives text of assigned, printable characters in the
// fewest scripts; what remains is read as Windows-1252 (whose printable
// characters include Latin-1's).
//
// Nothing is ever replaced: bytes that are no character of the encoding
// found refuse the file, and a file whose encoding is only guessed (UTF-16
// without a mark, Windows-1252) is read with the name of that encoding
// given back, for the person to be told.

#include <QByteArray>
#include <QString>

struct TmmDecodedText {
    QString Text;
    // The encoding the bytes were read in when the file did not say it and
    // its bytes do not prove it (a sentence's part: "Windows-1252
    // (Western European)"); empty otherwise.
    QString Guessed;
    // Why the bytes cannot be read (a sentence's part, after "cannot be
    // read: "); empty when they were.
    QString Refusal;
};

// aHtml: the bytes are an HTML page, whose <meta> charset counts.
TmmDecodedText MmDecodeTextFile(const QByteArray& aBytes, bool aHtml);
