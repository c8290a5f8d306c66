/*
 * Sends issue reports to the server one after another, then tells the user how it went.
 * PerformUpload walks the input list and passes each report to UploadOne, which turns a failure
 * into a text in FUploadResult. The first failure ends the run. ReportOutcome goes through
 * Synchronize as the last step, once the worker has finished writing the result it reads.
 */
#include "shell/support/IssueUploadThreadU.h"

#include "kz/KzUtils.h"
#include "kz/mtUiServices.h"
#include "shell/support/GorvashEndUserClientU.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace {

QPointer<QMessageBox>& OfferBox()
{
    // The box deletes itself on close, and the QPointer then turns null, so CopyOfferBox never
    // returns a dangling pointer.
    static QPointer<QMessageBox> box;
    return box;
}

// Non-modal: the outcome arrives while the user may be working again.
void OfferCopy(const QString& aRawTexts)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Issue report not sent"),
        QStringLiteral(
            "The issue report was not sent. Press Copy to put it on the clipboard, then send it by "
            "e-mail to %1.")
            .arg(TIssueUploadGlobalSettings::GetSupportEmail()),
        QMessageBox::NoButton, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("IssueReportCopyOffer"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* copy = box->addButton(QStringLiteral("&Copy"), QMessageBox::AcceptRole);
    copy->setObjectName(QStringLiteral("btnCopy"));
    box->addButton(QStringLiteral("&Close"), QMessageBox::RejectRole);
    // The lambda holds its own copy of the texts, so the button needs nothing from the thread
    // object, which the box may outlive.
    QObject::connect(copy, &QPushButton::clicked, box,
        [aRawTexts] { TIssueUploadUtils::CopyErrorMessagesToClipboard(aRawTexts, true); });
    OfferBox() = box;
    box->show();
}

} // namespace

TIssueUploadThread::TIssueUploadThread() = default;
TIssueUploadThread::~TIssueUploadThread() = default;

QMessageBox* TIssueUploadThread::CopyOfferBox() { return OfferBox().data(); }

// Returns true only when the server took the report; otherwise the reason is left in
// FUploadResult.ErrorMessage. Each report gets a client of its own, freed on return.
bool TIssueUploadThread::UploadOne(TEndUserBug* aBug)
{
    QString returned;
    try {
        std::unique_ptr<TEndUserClient> client
            = TEndUserClient::CreateEndUserSideClient(TIssueUploadGlobalSettings::GetServerApiRoot());
        // A missing client and a failed time synchronisation end alike: the handler below replaces
        // this text with GetConnectionFailedMsg.
        if (!client || !client->ServerTimestampSynchronize())
            throw EMormotConnectionFailed(QStringLiteral("Failed connecting to the server!"));
        client->RegisterAllServicesOnClientSide();
        if (client->UploadBugReport(TIssueUploadGlobalSettings::GetApiKey(), *aBug, returned))
            return true;
        FUploadResult.ErrorMessage = returned;
    } catch (const EMormotConnectionFailed&) {
        FUploadResult.ErrorMessage = TIssueUploadGlobalSettings::GetConnectionFailedMsg();
    } catch (const EServiceException&) {
        FUploadResult.ErrorMessage = TIssueUploadGlobalSettings::GetApiMismatchMsg();
    } catch (const std::exception& e) {
        const QString crlf = QStringLiteral("\r\n");
        // "returned" is declared outside the try so that any text the call had already written can
        // still be quoted here.
        FUploadResult.ErrorMessage = QStringLiteral(" Upload failed! ") + crlf
            + QStringLiteral("Message returned by UploadMadExcept: ") + returned + crlf
            + QStringLiteral("Exception class: ") + ExceptionClassName(e) + crlf + QStringLiteral("Error: ")
            + crlf + ExceptionMessage(e);
    }
    return false;
}

void TIssueUploadThread::PerformUpload()
{
    FUploadResult.Reset();
    // The count is fixed before DoWhenBugListEmpty runs, so reports added by an override are not
    // uploaded in this run.
    const int given = FBugList.GetBugCount();
    if (given == 0)
        DoWhenBugListEmpty();
    for (int i = 0; i < given; ++i) {
        TEndUserBug* bug = FBugList.At(i);
        // With five reports and a failure on the third, SucceededCount stays 2 and the last two
        // are not tried.
        if (!UploadOne(bug))
            break;
        ++FUploadResult.SucceededCount;
        FSucceededBugList.Add(bug);
        if (OnBugUploaded)
            OnBugUploaded(bug);
    }
    TKzBaseThread::Synchronize([this, given] { ReportOutcome(given); });
}

void TIssueUploadThread::ReportOutcome(int aGiven)
{
    if (QCoreApplication::closingDown())
        return;
    const int done = FUploadResult.SucceededCount;
    // With 2 of 3 sent, the user gets a success toast for 2, then the reason if there is one, then
    // the copy offer.
    UiService().ShowNotification(
        TIssueUploadGlobalSettings::GetUploadedMsg(done), done == 0 ? ntError : ntSuccess, 5000);
    if (done >= aGiven)
        return;
    if (!FUploadResult.ErrorMessage.isEmpty())
        UiService().ShowNotification(FUploadResult.ErrorMessage, ntError, 5000);
    // The offer covers the whole input list, including reports that did go up.
    OfferCopy(FBugList.GetAllRawTextByExceptionCatcher());
}
