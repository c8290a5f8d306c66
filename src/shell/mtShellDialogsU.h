#pragma once

// TmtShellDialogs: the shell's dialog service, the controller's IAppDialogs.
// Each method runs one modal dialog over the main window and answers the
// controller; a cancelled dialog answers False (or "none") and changes
// nothing. The shell creates one and registers it with the controller at
// start-up (TmtShell::WireServices).
//
// Adding a dialog: write the dialog under src/shell (or its panel's folder),
// then fill the method of this class that the controller calls for it
// (mtShellDialogsU.cpp) and make the command that opens it run
// (ActionsForm*: its .Ex(...) handler in place of .Hide()). Methods whose dialog is not
// part of the program yet answer "cancelled" and say so in Missing().
//
// GUI thread only.

#include "controller/mtShellIntfU.h"

#include <QPointer>
#include <QStringList>

class QWidget;

class TmtShellDialogs : public IAppDialogs {
public:
    // aParent: the main window (parent of every dialog); may be nullptr.
    explicit TmtShellDialogs(QWidget* aParent);

    // The methods of IAppDialogs whose dialog is not part of the program yet,
    // as "Method: the dialog".
    static QStringList Missing();

    bool ShowHompmapSetting() override;
    bool ShowAddAttachDlg(const QString& aMapFileName, TmtAddAttachResult& aResult) override;
    bool ShowMapBgDlg(
        TMindMap* aMindMap, bool ShowIconSizeHint, int aIconSize, TmtMapBgResult& aResult) override;
    bool EditTopicImage(TmmTopic* aTopic) override;
    bool ShowPrintMMOptionsDlg() override;
    TInsertPosition ShowSelectNodeInsertPositionDlg(
        TmmTopic* aDestNode, TInsertPosition aDefaultPosition) override;
    QString InputMultiTopicsText() override;
    bool InputExtraLinkCaption(TmmTopic* aSourceTopic, TmmTopic* aTargetTopic, TmmTaskDependType& aDependType,
        QString& aCaption) override;
    bool EditHyperlink(TmmTopic* aTopic, TmmHyperLink& aLink, bool aAllowDefault) override;
    int ChooseCommandLink(const QString& aTitle, const QString& aText, const QStringList& aChoices) override;
    // The new-tag dialog of the tag selector for aMindMap, starting with aTag:
    // the confirmed tag (trimmed), empty when cancelled.
    QString InputNewTag(TMindMap* aMindMap, const QString& aTag);

    // "Numbering for current selected topics": True on OK with either aRemove
    // set (the person chose "Remove Numbering") or aFormat the chosen format.
    bool ShowNumberingDlg(QString& aFormat, bool& aRemove);

private:
    QPointer<QWidget> FParent;
};
