#pragma once

// Dialog bases. TfrmBaseDlg: a dialog with "&OK" and "&Cancel" at the bottom;
// OK closes it with result 1, Cancel and Esc (wherever the focus is) with 2.
// TfrmBaseDlgEx: the same buttons on a bottom panel (pnlBottom) and a client
// panel (pnlClient) that takes the dialog's content. Both share the form
// support of BaseForm.h (scaling, skins, control states).
//
// DoInputExtraLinkCaption: the small input box for a relationship line's caption.

#include "view/base/BaseForm.h"

#include <QDialog>

class QPushButton;
class QWidget;

class TfrmBaseDlg : public QDialog, public TmtFormSupport {
    Q_OBJECT
public:
    explicit TfrmBaseDlg(QWidget* aParent = nullptr);
    ~TfrmBaseDlg() override;

    QPushButton* btnOK() const { return FBtnOK; }
    QPushButton* btnCancel() const { return FBtnCancel; }
    // The area above the buttons where a dialog puts its controls.
    QWidget* ContentArea() const { return FContent; }

protected:
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void done(int aResult) override;

private:
    QWidget* FContent;
    QPushButton* FBtnOK;
    QPushButton* FBtnCancel;
};

class TfrmBaseDlgEx : public QDialog, public TmtFormSupport {
    Q_OBJECT
public:
    explicit TfrmBaseDlgEx(QWidget* aParent = nullptr);
    ~TfrmBaseDlgEx() override;

    QWidget* pnlBottom() const { return FPnlBottom; }
    QWidget* pnlClient() const { return FPnlClient; }
    QPushButton* btnOK() const { return FBtnOK; }
    QPushButton* btnCancel() const { return FBtnCancel; }

protected:
    bool event(QEvent* aEvent) override;
    void done(int aResult) override;

private:
    QWidget* FPnlBottom;
    QWidget* FPnlClient;
    QPushButton* FBtnOK;
    QPushButton* FBtnCancel;
};

// An input box titled and prompted "Please input relation caption"
// (sInputRelationCap), pre-filled with aCaption; True on OK with aCaption replaced.
bool DoInputExtraLinkCaption(QString& aCaption);
