#pragma once

// "Edit Hyperlink": the description and address of one hyperlink, and whether
// it is the topic's default link. The address may come from typing, from a
// file or folder chooser, from the hyperlink history or from a drop (files,
// web addresses, text); paths are kept relative to the map's folder when they
// lie below it. Line breaks never reach the address or the description.
// The address takes as many characters as a line of a caption being edited
// (a longer one stored stays as it is); what would go beyond is not taken,
// with a notice.
//
// OK with an empty address is refused with a message. Enter moves the focus
// to the next control and inserts no line break.

#include "view/base/BaseDlgForm.h"
#include "view/base/mtLineBoundTextEditU.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TmmHyperLink;
class TmmTopic;

class TfrmEditHyperlink : public TfrmBaseDlg {
    Q_OBJECT
public:
    // aTopic (may be nullptr) names the map whose folder relative paths start from.
    TfrmEditHyperlink(QWidget* aOwner, TmmTopic* aTopic);

    // Fills the dialog from aLink ("Is Default" enabled only when
    // aAllowEditIsDefault) and shows it modally; True when closed with OK.
    // aLink itself is not changed.
    bool EditHyperlink(const TmmHyperLink& aLink, bool aAllowEditIsDefault);
    // Fills the controls without showing the dialog.
    void Fill(const TmmHyperLink& aLink, bool aAllowEditIsDefault);

    // The texts without CR and LF (the cleaned text is written back).
    QString GetUrl();
    QString GetCaption();
    bool GetIsDefault() const;

    QLineEdit* edtCaption = nullptr;
    TmtLineBoundTextEdit* edtUrl = nullptr;
    QCheckBox* chkDefault = nullptr;
    QPushButton* btnOpenFile = nullptr;
    QPushButton* btnSelectFolder = nullptr;
    QToolButton* btnHistory = nullptr;
    QMenu* pmHistory = nullptr;
    QLabel* lblTip = nullptr;

    // The history popup as it would open now (for the history button).
    void FillHistoryMenu();
    // The chooser actions (also run by the buttons).
    void ChooseFile();
    void ChooseFolder();
    // Takes a dropped payload; True when something was used.
    bool TakeDrop(const class QMimeData* aData);

protected:
    void done(int aResult) override;
    void showEvent(QShowEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    QString MapFile() const;
    void SetPath(const QString& aPath, const QString& aCaption);

    TmmTopic* FTopic;
};
