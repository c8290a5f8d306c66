#pragma once

// Three small modal dialogs of the utility library:
//   TfrmKzHtmlMsgBox        an HTML message with an icon, clickable links and
//                           copy to the clipboard (Ctrl+C or its menu);
//   TfrmKzModalTextEditor   a plain-text viewer (closes with Esc; nothing returned);
//   TfrmKzDateTimeSelection the current date and time in eight formats, one
//                           to pick (the rows show the formats by example).
// GUI thread only.

#include "kz/KzTypes.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QUrl;

// Receives the address of a clicked link.
using TUrlClickHandler = std::function<void(const QString& aUrl)>;

class TfrmKzHtmlMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKzHtmlMsgBox(QWidget* aOwner);

    // The message's HTML source.
    QString HtmlMessage() const { return FHtmlMessage; }
    void SetHtmlMessage(const QString& aHtml);

    // Fills the box and shows it modally over aParentForm; returns the
    // dialog result. Control characters other than tabs are removed from the
    // message; aCssCode replaces (or, with aCssCodeAppend, is appended on a new
    // line to) the style sheet; a link goes to AUrlClickHandler when one is
    // given, else it is opened.
    int ShowHtmlMessage(QWidget* aParentForm, const QString& AHtmlMessage, TNotificationType aMsgType,
        const QString& aTitle, const QString& aCssCode, bool aCssCodeAppend, bool aShowBallonHint,
        TUrlClickHandler AUrlClickHandler, bool aForceStayOnTop);
    // Puts the HTML source on the clipboard.
    void CopyMessage();

    QTextBrowser* pnlMsg() const { return FPnlMsg; }
    QLabel* imgShowIcon() const { return FImgShowIcon; }
    QString StyleSheetText() const { return FCss; }
    static QString DefaultStyleSheet() { return QStringLiteral("a { color: #0088cc; }"); }

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void UrlClicked(const QUrl& aUrl);

    QTextBrowser* FPnlMsg;
    QLabel* FImgShowIcon;
    QMenu* FPmMsg;
    QList<QIcon> FIconList;
    QString FHtmlMessage;
    QString FCss;
    TUrlClickHandler FUrlClickHandler;
};

// Creates the box (owned by aOwnerForm), sets its height when above 0, shows
// it and frees it; returns its result.
int ShowHtmlMsgBox(QWidget* aOwnerForm, const QString& aHtmlMessage, TNotificationType aMsgType,
    bool aStayOnTop = false, int aHeight = 0, TUrlClickHandler aUrlClickHandler = {},
    bool aBalloonHint = false, bool aCssAppend = true, const QString& aCssCode = QString(),
    const QString& aTitle = QString());

class TfrmKzModalTextEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKzModalTextEditor(QWidget* aParent = nullptr);
    QPlainTextEdit* memText() const { return FMemText; }

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QPlainTextEdit* FMemText;
    QPushButton* FBtnCancel;
};

// Shows aText in a new viewer; returns the dialog result (Rejected when closed).
int ShowModalTextEditor(const QString& aText);

class TfrmKzDateTimeSelection : public QDialog {
    Q_OBJECT
public:
    // The formats in list order (Delphi format codes).
    static const QStringList& Formats();

    explicit TfrmKzDateTimeSelection(QWidget* aParent = nullptr);
    QTreeWidget* treeList() const { return FTreeList; }
    // The remembered row's format; "" without one.
    QString SelectedFormat() const;
    // The current date and time in the remembered row's format; "" without one.
    QString GetSelectedDateTimeFormatString() const;

protected:
    void showEvent(QShowEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QTreeWidget* FTreeList;
    int FSelectedRow = -1;
};

// On OK the current date and time in the chosen format; otherwise "".
// Stays on top exactly when there is no owner.
QString SelectDateTimeFormat(QWidget* aOwnerForm);
