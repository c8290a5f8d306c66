#pragma once

// Reads Windows icon files (.ico) into 32-bit pictures with alpha.
//
// The file is read whole (at most MaxIconFileSize bytes) and parsed from
// memory. Every directory entry's offset and size is checked against the file
// before anything is decoded, so a damaged or hostile file is refused with
// EIconFormatError and never read past its end. A picture is at most 256 x 256
// pixels for a bitmap entry and at most MaxPngSide pixels per side for a PNG
// entry.
//
// Choosing the entry (aPreferredSize, aMinBitDepth; 0 means "not given"):
// the first entry is always decoded; a later entry replaces it when its width
// is strictly closer to aPreferredSize, or when it is not farther and neither
// the width nor the depth rules it out. With neither value given, or once an
// entry of exactly the preferred width was decoded, the scan ends.
//
// Pixels come back as a QImage of Format_ARGB32 (not premultiplied). Pixels
// the file marks transparent (the AND mask of 4-bit pictures, the colour of
// the bottom-left pixel of 8-bit pictures, alpha 0 of 32-bit pictures) get
// aTransparentColor (0xAARRGGBB); 1-bit pictures stay fully transparent.

#include "platform/mtExceptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

class QIODevice;

class EIconFormatError : public Exception {
public:
    using Exception::Exception;
};

namespace Icon32Lib {

// Larger files are refused before they are read.
inline constexpr qint64 MaxIconFileSize = 16LL * 1024 * 1024;
inline constexpr int MaxPngSide = 1024;

// The messages of EIconFormatError.
QString InvalidIconFormatMsg(); // "Invalid icon file format"
QString NotAnIconFileMsg(); // "This file is not an icon file"

} // namespace Icon32Lib

// Decodes the icon file in aBytes (see above); raises EIconFormatError.
QImage LoadIcon32FromBytes(
    const QByteArray& aBytes, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth);
// Reads aStream from its current position to its end, then decodes.
QImage LoadIcon32FromStream(
    QIODevice& aStream, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth);
// Opens the file read-only, reads it whole and closes it (also on failure).
// A file that cannot be opened raises EIconFormatError with the system's reason.
QImage LoadIcon32FromFile(
    const QString& aFileName, uint32_t aTransparentColor, int aPreferredSize, int aMinBitDepth);
