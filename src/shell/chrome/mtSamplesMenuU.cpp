/*
 * Keeps the sample-map submenus filled from a folder on disk. The constructor gathers existing
 * menus by their title, adds one to the toolbar's tiFileNew menu, and hooks aboutToShow so that
 * Fill scans the folder only when a menu first opens. Whether a menu is filled is a property on
 * the menu itself, which SetFolder reads to decide which ones to rebuild. A chosen item passes its
 * path to OpenSample.
 */
#include "shell/chrome/mtSamplesMenuU.h"

#include "controller/mtAppDocsU.h"
#include "controller/mtAppLangU.h"
#include "kz/KzExceptionReportU.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

namespace {
const char* const SamplesFilledProp = "brcSamplesFilled";
const QString SamplesMenuTitle = QStringLiteral("&Samples");
} // namespace

TmtSamplesMenus::TmtSamplesMenus(
    QWidget* aMenuBar, QToolBar* aStandardBar, const QString& aFolder, QObject* aParent)
    : QObject(aParent)
    , FFolder(aFolder.isEmpty() ? TmtAppLang::GetSamplesFolder(false) : aFolder)
{
    // The hidden copies under File > New and Help.
    if (aMenuBar)
        for (QMenu* m : aMenuBar->findChildren<QMenu*>())
            if (m->title() == SamplesMenuTitle) {
                // Appended before it is named, so the numbering starts at 1: the first match
                // becomes submiSamples1.
                FMenus << m;
                m->setObjectName(QStringLiteral("submiSamples%1").arg(FMenus.size()));
            }
    // The visible one on the toolbar's New button.
    QMenu* tbNew = nullptr;
    if (aStandardBar)
        for (QAction* a : aStandardBar->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("tiFileNew"))
                tbNew = a->menu();
    if (tbNew) {
        tbNew->addSeparator();
        QMenu* m = tbNew->addMenu(SamplesMenuTitle);
        m->setObjectName(QStringLiteral("tiSamples"));
        FMenus << m;
    }
    for (const QPointer<QMenu>& m : FMenus) {
        QMenu* menu = m;
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (!menu->property(SamplesFilledProp).toBool())
                Fill(menu);
        });
    }
}

QList<QMenu*> TmtSamplesMenus::Menus() const
{
    QList<QMenu*> menus;
    for (const QPointer<QMenu>& m : FMenus)
        if (m)
            menus << m;
    return menus;
}

void TmtSamplesMenus::SetFolder(const QString& aFolder)
{
    // Stored first, because Fill reads FFolder. Menus not yet opened are left alone and scan the
    // new folder when they first show.
    FFolder = aFolder;
    for (QMenu* m : Menus())
        if (m->property(SamplesFilledProp).toBool())
            Fill(m);
}

QStringList TmtSamplesMenus::SampleFiles(const QString& aFolder)
{
    QStringList files;
    const QFileInfoList infos
        = QDir(aFolder).entryInfoList({ QStringLiteral("*.vbrk") }, QDir::Files | QDir::Readable);
    for (const QFileInfo& fi : infos)
        files << fi.absoluteFilePath();
    QCollator collator;
    // Digits compare as numbers, so "Map 2" comes before "Map 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(files.begin(), files.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).completeBaseName(), QFileInfo(b).completeBaseName()) < 0;
    });
    return files;
}

void TmtSamplesMenus::Fill(QMenu* aMenu)
{
    aMenu->clear();
    // Set even when the folder yields no files, so an empty menu is not scanned again on its next
    // opening.
    aMenu->setProperty(SamplesFilledProp, true);
    for (const QString& file : SampleFiles(FFolder)) {
        QString caption = QFileInfo(file).completeBaseName();
        // A lone & would be taken as a mnemonic mark: "R&D" becomes "R&&D" and shows as "R&D".
        QAction* a = aMenu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setData(file);
        connect(a, &QAction::triggered, this, [this, file] { OpenSample(file); });
    }
}

void TmtSamplesMenus::OpenSample(const QString& aFileName)
{
    // Runs from a signal handler, and Qt does not support exceptions passing through one.
    try {
        AppDocs().LoadDocFromFile(aFileName, false, true);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmMain.OpenSample"));
    }
}
