#pragma once

// The RTF writer's working state, shared by its units only.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlock>

#include <array>

class QTextDocument;

// A value rounded into [lo, hi]; not-a-number becomes 0 (clamped). Documents
// built elsewhere may hold any length; RTF parameters are bounded integers.
inline int MtRtfBoundedInt(qreal v, int lo, int hi)
{
    if (!(v == v))
        v = 0;
    return qRound(qBound(qreal(lo), v, qreal(hi)));
}

// Document pixels (96 per inch) as twips.
inline int MtRtfTwips(qreal px) { return MtRtfBoundedInt(px * 15.0, -(1 << 30), 1 << 30); }
class QTextFrame;
class QTextImageFormat;
class QTextList;
class QTextTable;

class TRtfWriterImpl {
public:
    explicit TRtfWriterImpl(const QTextDocument* doc);
    QByteArray Run();

    // Appends \name (with its parameter); the next literal text gets the delimiting space.
    void Word(const char* name);
    void Word(const char* name, qint64 param);
    void Raw(const char* text);
    // Appends \'hh.
    void HexByte(int value);
    // Appends text as RTF: escapes, \'hh for Windows-1252, \uN? for the rest.
    void Text(QStringView text);
    // As Text, but every character outside ASCII as \uN? (list level texts,
    // where \'hh means a raw value).
    void TextUnicodeOnly(QStringView text);

private:
    void WriteFrame(const QTextFrame* frame, bool inTable);
    void WriteTable(const QTextTable* table);
    void WriteBlock(const QTextBlock& block, bool inTable, const char* terminator);
    void WriteParagraphProps(const QTextBlock& block, bool inTable);
    void WriteListText(const QTextBlock& block);
    void WriteRuns(const QTextBlock& block);
    void WriteRun(const QString& text, const QTextCharFormat& fmt);
    void WriteCharProps(const QTextCharFormat& fmt);
    void WriteImage(const QTextImageFormat& fmt);
    void OpenLink(const QString& href);

    QByteArray Header();
    void WriteStyleSheet();
    void WriteListTable();

    int FontIndex(const QString& family);
    int ColorIndex(const QColor& c);
    // The RTF list (\\ls, from 1) of a Qt list: lists nested in one another
    // share one RTF list, each at its level (GroupLists, before the body).
    int ListId(const QTextList* list);
    void GroupLists();
    QByteArray PictureHex(const QString& name, QSize* pixelSize);

    const QTextDocument* FDoc;
    QFont FDefFont;
    QByteArray FOut; // the body while it is written; the header is put in front at the end
    bool FNeedDelim = false;

    int FHeadings = 0; // bit N: a paragraph of heading level N was written
    QStringList FFonts;
    QHash<QString, int> FFontIdx;
    QList<QColor> FColors;
    QHash<QRgb, int> FColorIdx;
    // One RTF list: the Qt list that defines each of its nine levels (the
    // first one met at that level; nullptr where none did).
    struct TListGroup {
        std::array<const QTextList*, 9> Levels {};
    };
    QList<TListGroup> FLists;
    QHash<const QTextList*, int> FListIdx;
    struct TPicture {
        QByteArray Hex;
        QSize Size;
    };
    QHash<QString, TPicture> FPictures;
};
