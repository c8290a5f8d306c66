#pragma once

// What every topic document editor of every map shares, once per program:
// the spelling checker (Hunspell, behind one lock, since live spelling may
// ask from another thread while a spelling dialog runs), the colour dialog's
// preset colours and the editors' file dialog settings.
//
// EnsureEditorGlobalsCreated creates the one object at start-up, owned by
// the application object; EditorGlobals() reaches it (and creates it when a
// caller comes before start-up, as tests do).

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QColorDialog;
class TmtSpellChecker;

// Settings of the editors' dialogs and pages (units: the page margin in
// millimetres, the header font in pixels).
struct TmtDocEditorSettings {
    QString DialogFontName = QStringLiteral("Segoe UI");
    QString NativeFileFilter = QStringLiteral("Brindlecove Documents (*.brcdoc)|*.brcdoc");
    QString NativeFormatTitle = QStringLiteral("Brindlecove Document Format");
    QString StyleSheetFilter = QStringLiteral("Brindlecove Document Styles (*.brcdstyles)|*.brcdstyles");
    QString StyleSheetExt = QStringLiteral("brcdstyles");
    QString XmlFilter = QStringLiteral("XML Files (*.xml)|*.xml");
    QString DefaultExt = QStringLiteral("docx");
    QString DefaultFileName = QStringLiteral("Untitled.docx");
    int DefaultMargin = 10;
    QString HeaderText = QStringLiteral("- &p -"); // &p: the page number
    QString HeaderFontName = QStringLiteral("Arial");
    int HeaderFontHeight = 16;
};

class TdmEditorGlobals : public QObject {
    Q_OBJECT
public:
    explicit TdmEditorGlobals(QObject* aOwner = nullptr);
    ~TdmEditorGlobals() override;

    // The one object (null before it is created).
    static TdmEditorGlobals* Instance();

    // True when aWord is spelled correctly, or when no dictionary is loaded
    // (spelling is then off). Serialised with every other use of the checker.
    // aStyleNo, the word's text style, is kept for a per-style language.
    virtual bool IsWordSpellingCorrect(const QString& aWord, int aStyleNo = 0);
    // Suggestions for aWord (none without a dictionary), under the same lock.
    QStringList SpellSuggestions(const QString& aWord);
    // Runs aWork with the checker under the lock (for the spelling dialog,
    // which also adds and ignores words).
    void WithSpellChecker(const std::function<void(TmtSpellChecker&)>& aWork);

    // Loads the dictionary of the setting HunSpellCheckDict (en_US when that
    // is missing) unless it is loaded; false when none is installed. The
    // first failure of the program tells the user once that spelling is off.
    bool EnsureDictionary();
    // The same on a worker thread, for a start that should not wait for it:
    // DictionaryChanged once it is loaded (the missing-dictionary notice as
    // above). Checks made meanwhile wait for the load to finish.
    void LoadDictionaryInBackground();
    // The dictionary loaded ("" when none).
    QString DictionaryName();

    const TmtDocEditorSettings& Settings() const { return FSettings; }

    // The colour dialog's start colour (dark grey $5D5D5D) and its sixteen
    // custom colours (greys from white to black).
    static QColor InitialDialogColor();
    static QList<QColor> CustomDialogColors();
    // Puts the custom colours into Qt's colour dialog (they are program-wide
    // in Qt) and seeds aDialog, when given, with the start colour.
    static void PrepareColorDialog(QColorDialog* aDialog);

Q_SIGNALS:
    // The dictionary changed (loaded or reloaded): live spelling rechecks.
    void DictionaryChanged();

private:
    // Under FSpellLock: opens the wanted dictionary unless tried already; true
    // when this call opened or reopened one.
    bool OpenWantedLocked(const QString& aWanted);
    void DictionaryTried(bool aChanged, bool aOpen, const QString& aWanted);

    std::mutex FSpellLock;
    std::thread FLoader;
    std::unique_ptr<TmtSpellChecker> FChecker;
    bool FTriedOpen = false;
    QString FLastWanted;
    bool FMissingReported = false;
    TmtDocEditorSettings FSettings;
};

// Creates the one TdmEditorGlobals (owned by the application object) unless
// it exists.
void EnsureEditorGlobalsCreated();
TdmEditorGlobals& EditorGlobals();
