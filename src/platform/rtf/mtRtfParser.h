#pragma once

// The RTF reader's parser: walks the token stream, keeps the group state and
// the tables (fonts, colours, lists) and hands text, pictures and paragraph
// ends to the document builder. Private to the reader's units.

#include "platform/rtf/mtRtfCodePages.h"
#include "platform/rtf/mtRtfKeywords.h"
#include "platform/rtf/mtRtfLexer.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfReaderPrivate.h"

#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <vector>

class TRtfParser {
public:
    TRtfParser(QTextDocument* doc, bool decodePictures, bool utf8Literal);
    // Pixels all decoded pictures may hold together (< 0: no bound); the
    // reading ends at a picture past it and the result says so. With
    // aGoOn the reading goes on instead, the pictures past it standing as
    // placeholders.
    void SetPicturePixelBudget(qint64 aPixels, bool aGoOn = false)
    {
        FPixelBudget = aPixels;
        FGoOnPastBudget = aGoOn;
    }
    // Footnotes and endnotes become note objects (TmtRtfReader::kNoteObject)
    // instead of being left out.
    void SetReadNotes(bool aOn) { FReadNotes = aOn; }
    // Called now and then while the stream is read; what it raises ends the
    // reading (the document is then incomplete).
    void SetPoll(std::function<void()> aPoll) { FPoll = std::move(aPoll); }
    TmtRtfReadResult Run(QByteArrayView data);

private:
    struct TFont {
        QString Name;
        int CodePage = 0; // 0: the document's code page
    };
    struct TFontEntry {
        int Index = -1;
        int Charset = -1;
        int Cpg = 0;
        QString Name;
        bool Committed = true;
    };
    struct TPict {
        enum TKind { pkNone, pkPng, pkJpeg, pkOther } Kind = pkNone;
        int W = 0;
        int H = 0;
        int GoalW = 0;
        int GoalH = 0;
        int ScaleX = 100;
        int ScaleY = 100;
        QByteArray Data;
        int Nibble = -1;
        bool TooBig = false;
    };
    struct TField {
        qsizetype Depth = 0; // stack size of the group holding \field
        QString Inst;
    };
    struct TLevelRaw {
        int Nfc = 0;
        int Start = 1;
        QString Text;
    };

    TRtfGroupState& State() { return FStack.back(); }
    void SetDest(TRtfDest dest);

    void Push();
    bool Pop();
    void EndDestination(const TRtfGroupState& closing);

    bool ConsumeFallback(const TmtRtfToken& tok);
    void HandleWord(const TmtRtfToken& tok);
    void HandleDocumentWord(TRtfKw kw, const TmtRtfToken& tok);
    bool HandleCharWord(TRtfKw kw, const TmtRtfToken& tok);
    bool HandleParaWord(TRtfKw kw, const TmtRtfToken& tok);
    bool HandleTableWord(TRtfKw kw, const TmtRtfToken& tok);
    bool HandleListWord(TRtfKw kw, const TmtRtfToken& tok);
    bool HandlePictWord(TRtfKw kw, const TmtRtfToken& tok);
    void HandleSymbol(char c);
    void HandleHex(unsigned char byte);
    void HandleText(QByteArrayView bytes);

    void AppendBytes(QByteArrayView bytes, bool literal);
    void AppendChar(char16_t ch);
    void AppendDecoded(const QString& s);
    void FlushBytes();
    void FlushRun();
    int CurrentCodePage() const;

    void StartFontEntry(int index);
    void CommitFont();
    void CommitColor();
    void AppendPictHex(QByteArrayView bytes);
    void AppendPictData(QByteArrayView bytes);
    void FinishPicture();
    QImage DecodePicture();
    void FinishListLevel(const TRtfGroupState& closing);
    // A \footnote group: its text goes into a document of its own until the
    // group closes (EndNote), when its mark goes where the group stood.
    void StartNote();
    void EndNote();
    TRtfDocBuilder& Out() { return FNote ? *FNote->Builder : FBuilder; }

    QTextCharFormat CharFormat();
    TRtfListItem ResolveList(const TRtfParaState& para) const;

    QTextDocument* FDoc;
    bool FDecodePictures;
    bool FUtf8; // literal bytes are UTF-8 (RTF held in a string, or \urtf)
    TRtfDocBuilder FBuilder;
    struct TNote {
        qsizetype Depth = 0; // stack size of the group holding \footnote
        bool Endnote = false;
        QTextCharFormat Mark;
        TRtfParaState Para;
        std::unique_ptr<QTextDocument> Doc;
        std::unique_ptr<TRtfDocBuilder> Builder;
    };
    std::unique_ptr<TNote> FNote; // the note being read
    bool FReadNotes = false;
    std::function<void()> FPoll;
    int FNotes = 0;
    TmtRtfTextDecoder FDecoder;
    TmtRtfLexer* FLex = nullptr;

    std::vector<TRtfGroupState> FStack;
    int FOverflow = 0; // groups opened beyond kMaxGroupDepth, still to be closed
    bool FDamaged = false;
    QString FDamage;
    qint64 FPixelBudget = -1;
    bool FPicturesOverLimit = false;
    bool FGoOnPastBudget = false;
    bool FIgnorable = false; // the previous token was \*
    int FFallback = 0; // characters still to skip after \uN

    int FDocCodePage = 1252;
    int FDefFont = 0;
    int FDefTab = 720;

    QByteArray FBytes; // undecoded text bytes of the current destination
    bool FBytesUtf8 = false;
    QString FRun; // decoded document text not yet inserted

    QHash<int, TFont> FFonts;
    TFontEntry FCurFont;
    QList<QColor> FColors;
    int FRed = 0;
    int FGreen = 0;
    int FBlue = 0;
    bool FColorSet = false;

    TPict FPict;
    bool FPlaceholderAdded = false;
    QList<TField> FFields;

    TRtfPn FPnBuild;
    QHash<int, QList<TRtfListLevel>> FListDefs; // \listid -> levels
    QHash<int, int> FOverrides; // \ls -> \listid
    QList<TRtfListLevel> FCurLevels;
    int FCurListId = 0;
    TLevelRaw FCurLevel;
    bool FLevelTextDone = false;
    int FCurOverrideList = 0;
    int FCurOverrideLs = 0;

    TRtfCharState FFmtState;
    QTextCharFormat FFmt;
    bool FFmtValid = false;
};

// Helpers shared by the parser's units.
QString MtRtfHyperlinkTarget(const QString& fieldInstruction);
QTextListFormat::Style MtRtfBulletStyle(QChar bullet, const QString& fontName);
