#pragma once

// The stored form of a topic document: UTF-8 XML with the root element
// "rvxml", held in a topic's DocContent and in the map file ("Docs/<id>.xml").
// Reader and writer map it to and from a QTextDocument; the document editor,
// the map file and the exporters share this one codec.
//
// Grammar (version 1; elements are written without line breaks between them):
//
//   <rvxml version="1">  block* </rvxml>
//   block  := <p  PARA>  run* </p>
//           | <list id="N" style="S" indent="N" [prefix="" suffix=""]/>
//                         a list definition; written before the first
//                         paragraph that refers to it with list="N"
//           | <table rows="R" cols="C" TABLE> <cell r="" c="" [rs="" cs=""]
//                         [bg=""] [va=""]> block* </cell>* </table>
//   run    := <t CHAR>text</t>
//           | <img CHAR name="K" [iw="" ih=""]>base64 PNG</img>
//                         the picture's bytes follow only at the first use of
//                         name K in the document; later uses carry the name only
//
//   PARA   := [ps="N" psn="name"] [align="l|r|c|j"] [heading="1..6"]
//             [indent="N"] [lm rm tm bm ti="px"] [lh="px|%" lht="type"]
//             [bg="#AARRGGBB"] [pb="policy"] [hr="1"] [list="N"]
//                         hr: the paragraph is a horizontal line
//   CHAR   := [s="N" sn="name"] [font="family"] [size="pt"] [w="weight"]
//             [i="1"] [u="style"] [so="1"] [ov="1"] [caps="N"] [va="sub|super"]
//             [fg="#AARRGGBB"] [bg="#AARRGGBB"] [href="target"]
//   TABLE  := [border="px"] [pad="px"] [sp="px"] [width="px|N%"]
//             [colw="w,w,..."] [bg=""] [align="l|r|c"]
//
// Lengths are pixels at 96 per inch, font sizes points. "s" and "ps" are the
// numbers of the text and paragraph style of the map-wide style sheet that a
// run or paragraph was made from ("sn" and "psn" their names, written for
// readers and not used when reading); they travel in the document's formats as
// the properties kTextStyleNoProperty and kParaStyleNoProperty. The explicit
// attributes after them are the formats themselves, so a document reads back
// the same with or without a sheet; a sheet given to the reader supplies the
// base format of each style number first.
//
// Reading is defensive: the input is hostile until read. Nesting, table sizes,
// picture sizes and the number of pictures are bounded; picture names in the
// input never reach a file or URL lookup (the reader renames every picture to
// "docxml:<n>"); a failure gives a sentence for the user and leaves the
// document holding what was read so far.

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;

// The map-wide style sheet as the codec sees it: the formats and names of text
// and paragraph styles by number. Implemented by the document editor's sheet.
class ImmDocStyleSheet {
public:
    virtual ~ImmDocStyleSheet() = default;
    // False when the sheet has no style of that number.
    virtual bool TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const = 0;
    virtual bool ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const = 0;
};

struct TmmDocXmlReadResult {
    bool Ok = false;
    // A sentence for the user when !Ok.
    QString Error;
};

class TmmDocXml {
public:
    // Format properties carrying the style numbers (absent: style 0).
    static constexpr int kTextStyleNoProperty = QTextFormat::UserProperty + 0x5201;
    static constexpr int kParaStyleNoProperty = QTextFormat::UserProperty + 0x5202;

    // Upper limits on hostile input.
    static constexpr int kMaxTableDepth = 8;
    static constexpr int kMaxTableRows = 4096;
    static constexpr int kMaxTableColumns = 64;
    static constexpr int kMaxTableCells = 32768;
    static constexpr int kMaxPictureSide = 16384;
    static constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;
    static constexpr int kMaxPictures = 4096;
    static constexpr int kMaxLists = 65536;

    // The document in stored form. Pictures are embedded as PNG; picture
    // resources the document cannot supply are left out (their place stays
    // as a name without data, which reads back as an empty picture).
    static QByteArray Write(const QTextDocument* aDoc, const ImmDocStyleSheet* aSheet = nullptr);
    // Replaces the document's content with the stored form.
    static TmmDocXmlReadResult Read(
        const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet = nullptr);
    // True when the bytes look like the stored form (an XML document whose
    // root element is "rvxml"); a quick check that reads only the start.
    static bool LooksLikeDocXml(const QByteArray& aData);
};
