/*
 * Routes each message box through one helper, Show, which adds the caption and passes text and
 * flags to UiService(). The public box methods differ in icon, buttons and how they reduce the
 * service's answer to a bool or a result code. The rename question uses the service's InputQuery
 * and opens a box only to report an invalid name.
 */
#include "common/MyUtilsMsg.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"

#include <QGuiApplication>
#include <algorithm>
#include <atomic>

namespace {

// Atomic, so the hook can be replaced while another thread is reading it for a caption.
std::atomic<TmtHelperMsg::TTitleProvider> gTitleProvider { nullptr };

int Show(const QString& aMsg, unsigned aFlags)
{
    return UiService().MessageBox(aMsg, TmtHelperMsg::MsgBoxCaption(), aFlags);
}

} // namespace

QString TmtHelperMsg::MsgBoxCaption()
{
    // Loaded once into a local: a hook reset to nullptr between the test and the call cannot cause
    // a null call.
    if (const TTitleProvider p = gTitleProvider.load())
        return p();
    return QGuiApplication::applicationDisplayName();
}

void TmtHelperMsg::SetMsgBoxTitleProvider(TTitleProvider aProvider) { gTitleProvider = aProvider; }

void TmtHelperMsg::MsgBox(const QString& aMsg) const { Show(aMsg, MB_ICONINFORMATION); }

void TmtHelperMsg::MsgBoxErr(const QString& aMsg) const { Show(aMsg, MB_ICONERROR); }

void TmtHelperMsg::MsgBoxWarn(const QString& aMsg) const { Show(aMsg, MB_ICONWARNING); }

bool TmtHelperMsg::MsgBoxConfirm(const QString& aMsg) const
{
    return Show(aMsg, MB_ICONWARNING | MB_OKCANCEL) == mrOk;
}

bool TmtHelperMsg::MsgBoxOKCancel(const QString& aMsg) const
{
    return Show(aMsg, MB_ICONQUESTION | MB_OKCANCEL) == mrOk;
}

bool TmtHelperMsg::MsgBoxYesNo(const QString& aMsg) const
{
    return Show(aMsg, MB_ICONQUESTION | MB_YESNO) == mrYes;
}

int TmtHelperMsg::MsgBoxYesNoCancel(const QString& aMsg) const
{
    const int r = Show(aMsg, MB_ICONQUESTION | MB_YESNOCANCEL);
    switch (r) {
    case mrYes:
    case mrNo:
    case mrOk:
        return r;
    default:
        return mrCancel;
    }
}

bool TmtHelperMsg::MsgBoxRenameFile(QString& aFileName) const
{
    // The user edits a copy, so every refusal below leaves aFileName as it was.
    QString answer = aFileName;
    if (!UiService().InputQuery(GetLangStr(QStringLiteral("s_RenameAFile")),
            GetLangStr(QStringLiteral("s_PlzInputFileName")), answer))
        return false;
    // Tested before validity, so an empty or unchanged name ends quietly, without the error box.
    if (answer.isEmpty() || answer.toUpper() == aFileName.toUpper())
        return false;
    if (!TmtHelperFiles::IsValidFileName(answer)) {
        MsgBoxErr(GetLangStr(QStringLiteral("s_InvalidFilename")));
        return false;
    }
    aFileName = answer;
    return true;
}

QString TmtHelperMsg::QuoteForBox(const QString& aText, int aMaxChars)
{
    const QChar ellipsis(0x2026);
    qsizetype end = 0;
    while (end < aText.size() && aText[end] != QLatin1Char('\n') && aText[end] != QLatin1Char('\r'))
        ++end;
    // At least 2 leaves room for one character before the ellipsis. With 10, a line of 12
    // characters becomes its first 9 plus the ellipsis.
    const int max = std::max(2, aMaxChars);
    if (end > max)
        return aText.left(max - 1) + ellipsis;
    return end < aText.size() ? aText.left(end) + ellipsis : aText;
}
