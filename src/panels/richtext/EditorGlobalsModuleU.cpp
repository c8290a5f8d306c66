/*
 * Keeps one spelling checker for the program and answers spelling questions under a single mutex.
 * A dictionary is opened either by EnsureDictionary on the calling thread or by one worker thread;
 * both go through OpenWantedLocked while holding the lock and report through DictionaryTried after
 * releasing it. The colour dialog helpers are static and touch none of that state.
 */
#include "panels/richtext/EditorGlobalsModuleU.h"

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QVariantList>

namespace {
QPointer<TdmEditorGlobals> GInstance;
}

TdmEditorGlobals::TdmEditorGlobals(QObject* aOwner)
    : QObject(aOwner)
    , FChecker(std::make_unique<TmtSpellChecker>())
{
    setObjectName(QStringLiteral("dmEditorGlobals"));
    // The first object created becomes the shared one; later ones do not replace it while it
    // lives.
    if (!GInstance)
        GInstance = this;
}

TdmEditorGlobals::~TdmEditorGlobals()
{
    // The worker uses the mutex and the checker, so it must finish before the members are
    // destroyed.
    if (FLoader.joinable())
        FLoader.join();
}

TdmEditorGlobals* TdmEditorGlobals::Instance() { return GInstance.data(); }

bool TdmEditorGlobals::OpenWantedLocked(const QString& aWanted)
{
    // Open loads "en_US" when the wanted one is missing, so an open checker
    // with another name may be that fall-back: try again only when the
    // setting changed since the last try.
    if (FTriedOpen && (FChecker->DictName() == aWanted || FLastWanted == aWanted))
        return false;
    FTriedOpen = true;
    FLastWanted = aWanted;
    FChecker->Open(aWanted);
    return true;
}

void TdmEditorGlobals::DictionaryTried(bool aChanged, bool aOpen, const QString& aWanted)
{
    // FMissingReported is not guarded by the lock: the worker gets here only through a call queued
    // to this object's thread.
    if (!aOpen && !FMissingReported) {
        FMissingReported = true;
        UiService().ShowNotification(
            GetLangStrFmt(QStringLiteral("s_EditorGlobals_NoDictionary"), QVariantList { aWanted }),
            ntWarning, 4000);
    }
    // A try that left no dictionary open also counts as changed, hence the test of both flags.
    if (aChanged && aOpen)
        Q_EMIT DictionaryChanged();
}

bool TdmEditorGlobals::EnsureDictionary()
{
    const QString wanted = GetAppSetting().HunSpellCheckDict;
    bool changed = false;
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(FSpellLock);
        changed = OpenWantedLocked(wanted);
        open = FChecker->IsOpen();
    }
    // Called after the lock is released, because a slot of DictionaryChanged may ask for a
    // spelling check and the mutex is not recursive.
    DictionaryTried(changed, open, wanted);
    return open;
}

void TdmEditorGlobals::LoadDictionaryInBackground()
{
    if (FLoader.joinable())
        return; // one load per program: later changes go through EnsureDictionary
    // Read before the thread starts, so the worker works from its own copy of the name.
    const QString wanted = GetAppSetting().HunSpellCheckDict;
    FLoader = std::thread([this, wanted] {
        bool changed = false;
        bool open = false;
        {
            std::lock_guard<std::mutex> lock(FSpellLock);
            changed = OpenWantedLocked(wanted);
            open = FChecker->IsOpen();
        }
        // Told on the GUI thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, changed, open, wanted] { DictionaryTried(changed, open, wanted); },
            Qt::QueuedConnection);
    });
}

QString TdmEditorGlobals::DictionaryName()
{
    std::lock_guard<std::mutex> lock(FSpellLock);
    return FChecker->DictName();
}

bool TdmEditorGlobals::IsWordSpellingCorrect(const QString& aWord, int aStyleNo)
{
    Q_UNUSED(aStyleNo);
    std::lock_guard<std::mutex> lock(FSpellLock);
    return !FChecker->IsOpen() || FChecker->Check(aWord);
}

QStringList TdmEditorGlobals::SpellSuggestions(const QString& aWord)
{
    std::lock_guard<std::mutex> lock(FSpellLock);
    return FChecker->IsOpen() ? FChecker->Suggest(aWord) : QStringList();
}

void TdmEditorGlobals::WithSpellChecker(const std::function<void(TmtSpellChecker&)>& aWork)
{
    // aWork must use the checker it is given: calling IsWordSpellingCorrect or another locking
    // method from it would deadlock.
    std::lock_guard<std::mutex> lock(FSpellLock);
    aWork(*FChecker);
}

QColor TdmEditorGlobals::InitialDialogColor() { return QColor(0x5D, 0x5D, 0x5D); }

QList<QColor> TdmEditorGlobals::CustomDialogColors()
{
    static const int greys[16]
        = { 0xFF, 0xF0, 0xE4, 0xD6, 0xC8, 0xBB, 0xAE, 0xA0, 0x93, 0x86, 0x78, 0x6B, 0x5D, 0x50, 0x28, 0x00 };
    QList<QColor> r;
    for (int g : greys)
        r.append(QColor(g, g, g));
    return r;
}

void TdmEditorGlobals::PrepareColorDialog(QColorDialog* aDialog)
{
    const QList<QColor> colors = CustomDialogColors();
    for (int i = 0; i < colors.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, colors[i]);
    if (aDialog)
        aDialog->setCurrentColor(InitialDialogColor());
}

void EnsureEditorGlobalsCreated()
{
    // The QPointer turns null when the object is destroyed, so this test does not mistake a dead
    // object for a live one.
    if (!GInstance)
        new TdmEditorGlobals(QCoreApplication::instance());
}

TdmEditorGlobals& EditorGlobals()
{
    EnsureEditorGlobalsCreated();
    return *GInstance;
}
