#pragma once

// TmtSamplesMenus: the "Samples" submenus (the standard toolbar's New button
// shows one; the File > New and Help menus carry hidden copies). Each lists the
// sample maps that ship with the program ("*.vbrk" in the samples folder,
// sorted by name), captioned with the file name without its extension. A menu
// is filled the first time it opens and then stays as it is. Choosing a sample
// opens it like any map, without adding it to the recent maps.
//
// GUI thread only; owned by the main window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QMenu;
class QToolBar;
class QWidget;

class TmtSamplesMenus : public QObject {
    Q_OBJECT
public:
    // Finds the Samples submenus of aMenuBar's menus and adds the one of the
    // New button of aStandardBar. aFolder empty: TmtAppLang::GetSamplesFolder.
    TmtSamplesMenus(QWidget* aMenuBar, QToolBar* aStandardBar, const QString& aFolder, QObject* aParent);

    const QString& Folder() const { return FFolder; }
    // Another folder (menus already filled are emptied and filled again).
    void SetFolder(const QString& aFolder);
    QList<QMenu*> Menus() const;
    // The sample maps of aFolder, full paths sorted by file name.
    static QStringList SampleFiles(const QString& aFolder);

private:
    void Fill(QMenu* aMenu);
    void OpenSample(const QString& aFileName);

    QString FFolder;
    QList<QPointer<QMenu>> FMenus;
};
