/*
 * Builds HTTP clients for the issue server and posts a bug report through them, joining the
 * request body as text and checking the shape of the answer before any of it is used.
 */
#include "shell/support/GorvashEndUserClientU.h"

#include "shell/support/IssueUploadCommonsU.h"

#include <QJsonArray>
#include <QJsonDocument>

std::unique_ptr<TEndUserClient> TEndUserClient::CreateEndUserSideClient(const QString& aUri)
{
    try {
        return CreateClientInstanceFromUri<TEndUserClient>(aUri);
    } catch (const Exception&) {
        return nullptr; // an address without a root path
    }
}

std::unique_ptr<TEndUserClient> TEndUserClient::CreateEndUserSideClient(
    const QString& aServer, int aPort, bool aHttps, const QString& aRoot)
{
    return CreateClientInstance<TEndUserClient>(aServer, aPort, aRoot, aHttps);
}

bool TEndUserClient::UploadBugReport(
    const QString& aApiKey, const TEndUserBug& aBug, QString& aUploadResultMsg)
{
    // [key, {report}, message]: the report's keys keep their order.
    const QByteArray key = QJsonDocument(QJsonArray { aApiKey }).toJson(QJsonDocument::Compact);
    const QByteArray msg = QJsonDocument(QJsonArray { aUploadResultMsg }).toJson(QJsonDocument::Compact);
    // Each one-element array lends its quoting and escaping: ["K"] gives up its closing bracket
    // and [""] its opening one, so the body becomes ["K",{...},""].
    const QByteArray body = key.left(key.size() - 1) + ',' + aBug.ToJsonText() + ',' + msg.mid(1);
    const QJsonArray result
        = CallServiceText(QStringLiteral("EndUserBugApi"), QStringLiteral("UploadBugReport"), body);
    // aUploadResultMsg is overwritten only past this check, so a throw here leaves the caller's
    // text as it was.
    if (result.size() != 2 || !result[0].isString() || !result[1].isBool()) {
        SetLastError(200, QStringLiteral("Unexpected answer of EndUserBugApi.UploadBugReport"));
        throw EServiceException(GetLastErrorCodeAndMsg());
    }
    aUploadResultMsg = result[0].toString();
    return result[1].toBool();
}
