#pragma once

// Message boxes of TmtHelper: one routine per kind of message. Callers pass
// texts that are already translated. Every box goes through the registered
// user-interface service (UiService(), kz/mtUiServices.h), so the routines
// are testable headless; the widget layer's service shows them modally, owned by
// the active window. GUI thread (the widget service marshals other threads).

#include <QString>

class TmtHelperMsg {
public:
    // Caption of every box: the application's title, read afresh for each box.
    // Without a title hook (SetMsgBoxTitleProvider) it is the application's
    // display name.
    static QString MsgBoxCaption();
    // Installs the source of the caption (nullptr restores the default). The
    // controller installs its application title here.
    using TTitleProvider = QString (*)();
    static void SetMsgBoxTitleProvider(TTitleProvider aProvider);

    void MsgBox(const QString& aMsg) const; // information icon
    void MsgBoxErr(const QString& aMsg) const; // error icon
    void MsgBoxWarn(const QString& aMsg) const; // warning icon
    // Warning icon with OK and Cancel; true only for OK.
    bool MsgBoxConfirm(const QString& aMsg) const;
    // Question icon with OK and Cancel; true only for OK.
    bool MsgBoxOKCancel(const QString& aMsg) const;
    // Question icon with Yes and No; true only for Yes.
    bool MsgBoxYesNo(const QString& aMsg) const;
    // Question icon with Yes, No and Cancel: mrYes, mrNo, mrOk when the box
    // answers OK, mrCancel for anything else (a closed box included).
    int MsgBoxYesNoCancel(const QString& aMsg) const;
    // Asks for a new file name, starting from aFileName. True, with aFileName
    // replaced, only for a valid name that differs from the old one other than in
    // letter case. An invalid name shows "Invalid filename!" once and gives
    // false; the question is not asked again.
    bool MsgBoxRenameFile(QString& aFileName) const;

    // aText as a quote inside a message or question: its first line, cut to
    // aMaxChars characters with "\u2026" at the end when it is longer or more
    // lines follow, so that the words around the quote stay in the box.
    static QString QuoteForBox(const QString& aText, int aMaxChars = 80);
};
