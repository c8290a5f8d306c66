/*
 * Checks words against a Hunspell dictionary and walks an editor's text from one unknown word to
 * the next. Open must succeed before Check refuses anything; Check asks the user's own words and
 * the ignored ones first, then the remembered answers, and Hunspell last. The dialog's Start and
 * its button actions share FindNext, which looks on from FPos, selects the word found and fills
 * the suggestions. FWord and FWordStart hold that word until the next step, and the dialog is
 * accepted when FindNext finds no more.
 */
#include "view/base/mtSpellCheckerU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <hunspell/hunspell.h>

// Owns the Hunspell handle, so that resetting or replacing FHandle frees the dictionary. H stays
// null when loading failed, and the destructor then has nothing to destroy.
struct TmtSpellChecker::THandle {
    Hunhandle* H = nullptr;
    bool Utf8 = true;
    ~THandle()
    {
        if (H)
            Hunspell_destroy(H);
    }
};

namespace {

bool HasDigit(const QString& aWord)
{
    for (QChar c : aWord)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

TmtSpellChecker::TmtSpellChecker()
    : FCustomFile(TmtAppPaths::GetUserAppDataFolder(true) + QStringLiteral("CustomDict.dic"))
{
    SetCustomDictFile(FCustomFile);
}

// Defaulted here and not in the header, because unique_ptr needs the complete THandle to delete
// it.
TmtSpellChecker::~TmtSpellChecker() = default;

QStringList TmtSpellChecker::DictionaryFolders()
{
    return { TmtAppPaths::GetHunspellDictionaryFileFolder(), QStringLiteral("/usr/share/hunspell") };
}

QStringList TmtSpellChecker::AvailableDictionaries()
{
    QStringList names;
    for (const QString& folder : DictionaryFolders())
        for (const QFileInfo& fi : QDir(folder).entryInfoList({ QStringLiteral("*.aff") }, QDir::Files)) {
            // Only the last suffix is taken off, so a name with a dot in it, such as "a.b.aff", is
            // listed as "a.b".
            const QString name = fi.completeBaseName();
            // A name found in both folders is listed once. DictionaryFile searches in the same
            // order, so that name opens the copy in the program's folder.
            if (!names.contains(name)
                && QFileInfo::exists(fi.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".dic")))
                names << name;
        }
    names.sort();
    return names;
}

QString TmtSpellChecker::DictionaryFile(const QString& aName)
{
    // A name is a bare file name without suffix; one with a slash would lead out of the folders
    // searched.
    if (aName.isEmpty() || aName.contains(QLatin1Char('/')))
        return QString();
    for (const QString& folder : DictionaryFolders()) {
        const QString base = folder + QLatin1Char('/') + aName;
        if (QFileInfo::exists(base + QStringLiteral(".aff"))
            && QFileInfo::exists(base + QStringLiteral(".dic")))
            return base + QStringLiteral(".dic");
    }
    return QString();
}

bool TmtSpellChecker::Open(const QString& aName)
{
    QString name = aName;
    QString dic = DictionaryFile(name);
    if (dic.isEmpty()) {
        name = QStringLiteral("en_US");
        dic = DictionaryFile(name);
    }
    // The old dictionary goes before the new one is tried: if Open fails, none is loaded,
    // DictName() is empty and Check accepts every word.
    FHandle.reset();
    FDictName.clear();
    if (dic.isEmpty())
        return false;
    // Takes off the four characters of ".dic": "en_US.dic" gives "en_US.aff" in the same folder.
    const QString aff = dic.left(dic.size() - 4) + QStringLiteral(".aff");
    auto handle = std::make_unique<THandle>();
    handle->H = Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    if (!handle->H)
        return false;
    const char* enc = Hunspell_get_dic_encoding(handle->H);
    // Upper case and no hyphens, so that "UTF-8" and "utf8" both match. Encode and Decode go by
    // this flag, as Hunspell takes and returns bytes in the dictionary's own encoding.
    handle->Utf8 = enc && QByteArray(enc).toUpper().replace('-', "") == "UTF8";
    FHandle = std::move(handle);
    FDictName = name;
    // The remembered answers belong to the previous dictionary and would be wrong for this one.
    FAnswers.clear();
    return true;
}

bool TmtSpellChecker::IsOpen() const { return FHandle != nullptr; }

// Needs an open dictionary, as Decode does: FHandle is used without a test, so callers check it
// first.
QByteArray TmtSpellChecker::Encode(const QString& aWord) const
{
    return FHandle->Utf8 ? aWord.toUtf8() : aWord.toLatin1();
}

QString TmtSpellChecker::Decode(const char* aText) const
{
    return FHandle->Utf8 ? QString::fromUtf8(aText) : QString::fromLatin1(aText);
}

bool TmtSpellChecker::Check(const QString& aWord) const
{
    if (!FHandle || aWord.isEmpty() || HasDigit(aWord))
        return true;
    // These sets are asked before FAnswers, which holds Hunspell's answers only. A word that was
    // refused and remembered is therefore accepted as soon as it is added or ignored, without
    // clearing the answers.
    if (FCustomWords.contains(aWord) || FIgnored.contains(aWord))
        return true;
    if (const auto known = FAnswers.constFind(aWord); known != FAnswers.constEnd())
        return *known;
    const bool correct = Hunspell_spell(FHandle->H, Encode(aWord).constData()) != 0;
    // A full store is emptied as a whole, which keeps memory bounded; words met again are simply
    // asked anew.
    if (FAnswers.size() >= kMostAnswers)
        FAnswers.clear();
    FAnswers.insert(aWord, correct);
    return correct;
}

QStringList TmtSpellChecker::Suggest(const QString& aWord) const
{
    QStringList result;
    if (!FHandle)
        return result;
    char** list = nullptr;
    const int n = Hunspell_suggest(FHandle->H, &list, Encode(aWord).constData());
    for (int i = 0; i < n; ++i)
        result << Decode(list[i]);
    // The list and its strings belong to Hunspell and must be freed by it, after each entry was
    // copied into a QString.
    if (list)
        Hunspell_free_list(FHandle->H, &list, n);
    return result;
}

void TmtSpellChecker::IgnoreAll(const QString& aWord) { FIgnored.insert(aWord); }

// Replaces the words of the former file, also when the new file can't be read: the set is then
// empty. Blank lines are skipped and spaces around a word are dropped. Ignored words stay.
void TmtSpellChecker::SetCustomDictFile(const QString& aFile)
{
    FCustomFile = aFile;
    FCustomWords.clear();
    QFile f(aFile);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                FCustomWords.insert(line.trimmed());
}

void TmtSpellChecker::AddToCustom(const QString& aWord)
{
    if (aWord.isEmpty() || FCustomWords.contains(aWord))
        return;
    // Added before the file is written, so that a failed write still leaves the word accepted.
    FCustomWords.insert(aWord);
    QStringList words(FCustomWords.begin(), FCustomWords.end());
    // A QSet has no fixed order; sorting keeps the file's order the same from one write to the
    // next.
    words.sort();
    try {
        MmWriteBytesAtomically(FCustomFile, QStringLiteral("dictionary"),
            words.join(QLatin1Char('\n')).toUtf8() + '\n', TmtLinkPolicy::Refuse);
    } catch (const Exception&) {
        // The word stays known for this session.
    }
}

// Positions count UTF-16 units, as QString does, so a start can be used directly for a selection.
// aWord is left untouched when nothing is found.
int TmtSpellChecker::FindMisspelled(const QString& aText, int aFrom, QString* aWord) const
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}']+"));
    QRegularExpressionMatchIterator it = word.globalMatch(aText, std::max(0, aFrom));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // In "don't 'helo'" the second match is "'helo'" at 6. Taking off the leading quote moves
        // the start to 7, taking off the trailing one leaves "helo", and 7 is returned. The
        // apostrophe inside "don't" stays. A run of quotes alone ends up empty and is skipped.
        QString w = m.captured(0);
        int start = int(m.capturedStart(0));
        // Quotes around a word are not part of it.
        while (w.startsWith(QLatin1Char('\''))) {
            w.remove(0, 1);
            ++start;
        }
        while (w.endsWith(QLatin1Char('\'')))
            w.chop(1);
        if (w.isEmpty() || Check(w))
            continue;
        if (aWord)
            *aWord = w;
        return start;
    }
    return -1;
}

// ------------------------------------------------------------------ TmtSpellDialog

TmtSpellDialog::TmtSpellDialog(TmtSpellChecker* aChecker, QWidget* aParent)
    : QDialog(aParent)
    , FChecker(aChecker)
    , FLabel(new QLabel(this))
    , FReplacement(new QLineEdit(this))
    , FSuggestions(new QListWidget(this))
{
    setWindowTitle(GetLangStr(QStringLiteral("s_Spell_Title")));
    auto* change = new QPushButton(GetLangStr(QStringLiteral("s_Spell_Change")), this);
    auto* ignore = new QPushButton(GetLangStr(QStringLiteral("s_Spell_Ignore")), this);
    auto* ignoreAll = new QPushButton(GetLangStr(QStringLiteral("s_Spell_IgnoreAll")), this);
    auto* add = new QPushButton(GetLangStr(QStringLiteral("s_Spell_Add")), this);
    auto* cancel = new QPushButton(GetLangStr(QStringLiteral("s_Spell_Cancel")), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : { change, ignore, ignoreAll, add, cancel })
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(FLabel);
    left->addWidget(FReplacement);
    left->addWidget(FSuggestions);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    // Picking a suggestion puts it in the replacement field, and Change takes its text from there,
    // so a suggestion and a typed word go the same way.
    connect(FSuggestions, &QListWidget::currentTextChanged, FReplacement, &QLineEdit::setText);
    connect(change, &QPushButton::clicked, this, [this] { Change(FReplacement->text()); });
    connect(ignore, &QPushButton::clicked, this, [this] { Ignore(); });
    connect(ignoreAll, &QPushButton::clicked, this, [this] { IgnoreAll(); });
    connect(add, &QPushButton::clicked, this, [this] { AddToDictionary(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelCheck(); });
}

// Resets position, count and cancel flag, so one dialog can check several editors in turn. The
// editor is not owned and must outlive the check.
bool TmtSpellDialog::Start(ImtEditControl* aEditor)
{
    FEditor = aEditor;
    FPos = 0;
    FChanges = 0;
    FCancelled = false;
    return FindNext();
}

QStringList TmtSpellDialog::CurrentSuggestions() const
{
    QStringList list;
    for (int i = 0; i < FSuggestions->count(); ++i)
        list << FSuggestions->item(i)->text();
    return list;
}

bool TmtSpellDialog::FindNext()
{
    FWord.clear();
    if (!FEditor)
        return false;
    QString w;
    // The text is read anew at each step, so that earlier replacements are seen.
    const int start = FChecker->FindMisspelled(FEditor->GetText(), FPos, &w);
    if (start < 0)
        return false;
    FWord = w;
    FWordStart = start;
    FPos = start + int(w.size());
    FEditor->SetSelection(start, int(w.size()));
    FLabel->setText(GetLangStr(QStringLiteral("s_Spell_NotInDict")).arg(w));
    FSuggestions->clear();
    FSuggestions->addItems(FChecker->Suggest(w));
    // Set after the list is refilled, because a change of the list's current row writes into this
    // field too. Without suggestions the word itself is offered, and Change then leaves the text
    // alone.
    FReplacement->setText(FSuggestions->count() > 0 ? FSuggestions->item(0)->text() : w);
    return true;
}

void TmtSpellDialog::Advance()
{
    if (!FindNext())
        accept();
}

void TmtSpellDialog::Change(const QString& aReplacement)
{
    if (FWord.isEmpty())
        return;
    if (aReplacement != FWord) {
        // Selects the word again from its remembered place, in case the selection was moved since
        // FindNext.
        FEditor->SetSelection(FWordStart, int(FWord.size()));
        FEditor->ReplaceSelection(aReplacement);
        // Goes on behind the new text, whatever its length: "helo" at 10 replaced by "hello" gives
        // 15, not 14. The replacement itself is not checked.
        FPos = FWordStart + int(aReplacement.size());
        ++FChanges;
    }
    Advance();
}

void TmtSpellDialog::Ignore() { Advance(); }

void TmtSpellDialog::IgnoreAll()
{
    FChecker->IgnoreAll(FWord);
    Advance();
}

void TmtSpellDialog::AddToDictionary()
{
    FChecker->AddToCustom(FWord);
    Advance();
}

void TmtSpellDialog::CancelCheck() { reject(); }

void TmtSpellDialog::reject()
{
    // Set before the base class closes the dialog, so that whoever is told of the closing already
    // reads Cancelled() as true.
    FCancelled = true;
    QDialog::reject();
}
