#pragma once

// The end-user client of the issue server and its one service.
//
// Wire format: the clock through GET <root>/Timestamp; the upload through
// POST <root>/EndUserBugApi.UploadBugReport with the JSON array
// [<api key>, {<report>}, ""], answered {"result":["<message>", true|false]}.

#include "kz/rest/KzMormotUtils.h"

class TEndUserBug;

class TEndUserClient : public TKzSqlHttpClient {
    friend class TKzSqlHttpClient;

public:
    // nullptr when aUri does not parse (or has no root path); https exactly
    // when the scheme is "https" in any case.
    static std::unique_ptr<TEndUserClient> CreateEndUserSideClient(const QString& aUri);
    static std::unique_ptr<TEndUserClient> CreateEndUserSideClient(
        const QString& aServer, int aPort, bool aHttps, const QString& aRoot);

    // The services are called by name; nothing to register on this side.
    bool RegisterAllServicesOnClientSide() { return true; }

    // IEndUserBugApi.UploadBugReport: the server's verdict; aUploadResultMsg
    // gets its message. Raises EMormotConnectionFailed without an answer and
    // EServiceException when the service does not answer as agreed.
    bool UploadBugReport(const QString& aApiKey, const TEndUserBug& aBug, QString& aUploadResultMsg);

protected:
    using TKzSqlHttpClient::TKzSqlHttpClient;
};
