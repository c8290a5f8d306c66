#pragma once

// TmtCbMgr: the program's single clipboard manager.
//
// Copying topics puts up to three things on the system clipboard (QClipboard):
// - the topics as indented plain text ("text/plain"), two blanks per level,
//   lines ending in CR LF, so that other programs receive readable text;
// - optionally a picture cut from the drawn map view (an image);
// - the private format TopicsMimeType, whose data is only a marker text.
// The topics themselves never leave the process: the manager keeps deep copies
// in a map of its own, and a paste inside the program takes them from there
// while the private format is still on the clipboard. The manager watches the
// clipboard (QClipboard::dataChanged) so that the paste commands know at any
// moment which formats are offered; when another program replaces the
// clipboard, the private format is gone and the kept copies are freed.
//
// What another program holds is not asked for on every change: on X11 each
// question waits for that program, which may never answer. While another
// program holds the clipboard every paste flag stays on; a paste reads the
// content first (ReadOtherProgramsContent, bounded, beside the window) and
// the flags then tell what it really holds until the clipboard changes.
//
// Ownership: the manager owns its private map, which owns the kept copies; the
// kept list and every list it hands out do not own them. GUI thread only.
// Without a QGuiApplication there is no clipboard: nothing is put on it and
// every flag stays False.

#include <QImage>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

class TMindMap;
class TmmPaintBuffer;
class TmmTopic;
class TmmTopicList;
class TmtBitmap32;
class TmtGlyphList;

class TmtCbMgr {
public:
    // The private clipboard format (the program's "BrindlecoveTopics") and its
    // data: the zero-terminated marker text.
    static const QString TopicsMimeType;
    static const QByteArray TopicsMarker;

    // ---- Life cycle ----
    // The manager, created on first use (AccessInstance(1)).
    static TmtCbMgr& Instance();
    // Frees it (and the kept copies); nothing when none exists.
    static void ReleaseInstance();
    // 0: the current instance (nullptr when none); 1: created when missing;
    // 2: forgets it. Any other request raises Exception "Illegal request %d in
    // AccessInstance".
    static TmtCbMgr* AccessInstance(int aRequest);
    // Always raises Exception "Access class TmtCbMgr through Instance only".
    TmtCbMgr();
    ~TmtCbMgr();
    TmtCbMgr(const TmtCbMgr&) = delete;
    TmtCbMgr& operator=(const TmtCbMgr&) = delete;

    // ---- Watching the clipboard ----
    // Starts following the clipboard's changes and refreshes the flags.
    void OpenClipboard();
    // Stops following and frees the kept copies.
    void CloseClipboard();
    bool IsOpened() const { return FOpened; }
    // Re-reads which formats the clipboard offers; when the private format is
    // gone the kept copies are freed. Then OnClipboardDataChanged. Runs on
    // every change of the clipboard while opened.
    void RefreshFlags();
    // While another program holds the clipboard: reads its text (and, with
    // aPicture or without a text, its picture) once per change of the
    // clipboard, each answer awaited a bounded time while the window goes on,
    // and sets the flags to what it holds. When it does not answer, the
    // person is told so and False comes back (a paste then changes nothing).
    // True at once otherwise.
    bool ReadOtherProgramsContent(bool aPicture);

    // ---- Copying ----
    // Deep copies of aGlyphList (topics only; with includeChild their whole
    // subtrees, a listed descendant of a listed topic coming with its
    // ancestor) replace the kept copies, and the clipboard receives, as asked,
    // the text, the picture of the listed topics cut from aDrawnBmp (drawn at
    // aDrawnZoomRate; nullptr: no picture) at most MaxBmpWidth pixels wide (0:
    // no limit), and the private format. False, with nothing changed, when
    // aGlyphList holds no topic. Opens the manager when it is not yet.
    bool CopyToClipboard(const TmtGlyphList* aGlyphList, const TmmPaintBuffer* aDrawnBmp,
        float aDrawnZoomRate, bool includeChild, bool copyAsText, bool CopyAsBmp, bool CopyAsTmmTopics,
        int MaxBmpWidth);
    // Puts aBmp32's pixels on the clipboard as an image (nothing else).
    void CopyBitmap32(const TmtBitmap32& aBmp32);

    // ---- Text ----
    // The listed topics as indented text: each top-level topic of the list
    // (left-side ones last) on a line of its own with line breaks and repeated
    // blanks collapsed, followed by its subtree (ConvertTopicToWideString);
    // every line ends in CR LF.
    static QString ConvertTopicListToWideString(const TmmTopicList* aTopicList);
    // The subtree below aTopic (not aTopic itself), parents before children,
    // each line indented by 2 x (level - aMinLevel) blanks, line breaks of a
    // caption replaced by a blank. The children of a left-side topic of level 2
    // or deeper come in reverse order (the order they show on screen).
    static QString ConvertTopicToWideString(const TmmTopic* aTopic, int aMinLevel);
    // Topics of aOutList's map made from indented text, one per non-empty
    // line, deeper indentation giving the hierarchy (see mtTopicTextU.h).
    static void ConvertWideStringToTopicList(const QString& aText, TmmTopicList* aOutTopicList);

    // ---- Reading ----
    // The kept copies (top-level topics and all their descendants, the
    // manager's) while HasTopics, else nullptr.
    TmmTopicList* GetAsTopics() const;
    // The clipboard's text, or "" when it offers none. (There is one text
    // format on this platform; the two readers answer alike.) Another
    // program's is read first (ReadOtherProgramsContent).
    QString GetAsAnsiString();
    QString GetAsWideString();
    // The clipboard's picture (null when HasBitmap is False).
    QImage GetAsBitmap();
    // The same as a new bitmap drawn blended with linear resampling; nullptr
    // without a picture.
    std::unique_ptr<TmtBitmap32> GetAsBitmap32();

    // ---- What the clipboard offers (refreshed by RefreshFlags) ----
    bool HasAnsiString() const { return FHasAnsiString; }
    bool HasWideString() const { return FHasWideString; }
    bool HasBitmap() const { return FHasBitmap; }
    bool HasTopics() const { return FHasTopics; }
    // Files are not pasted; nothing sets this flag but its setter.
    bool HasFile() const { return FHasFile; }
    void SetHasFile(bool aValue) { FHasFile = aValue; }

    // Called after every refresh of the flags (the shell updates its paste
    // commands).
    std::function<void()> OnClipboardDataChanged;

private:
    struct TCreateInstance { };
    explicit TmtCbMgr(TCreateInstance);

    // Frees the kept copies and starts an empty private map.
    void ClearKeptTopics();

    bool FOpened = false;
    // The private map owns the kept copies; FKeptTopics lists them (not
    // owning) and goes before the map.
    std::unique_ptr<TMindMap> FPrivateMap;
    std::unique_ptr<TmmTopicList> FKeptTopics;
    bool FHasAnsiString = false;
    bool FHasWideString = false;
    bool FHasBitmap = false;
    bool FHasTopics = false;
    bool FHasFile = false;
    QMetaObject::Connection FWatch;
    // Another program holds the clipboard; what has been read of it since the
    // last change (the flags are then its own).
    bool FOtherProgram = false;
    bool FOtherTextRead = false;
    bool FOtherPictureRead = false;
    QString FOtherText;
    QImage FOtherPicture;
};
