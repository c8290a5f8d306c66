#pragma once

// The issue report record, its list, the upload settings and the utilities of
// the issue-report client (the end-user side of the maker's issue server).
//
// A report travels to the server as a JSON object whose keys are TEndUserBug's
// properties in the order of its declaration below (EndUserBugJsonText).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <vector>

enum TIssueReportChannel : int { ircByExceptionCatcher, ircBySynLog };
enum TExceptionCatchingEngine : int { eceMadExcept, eceRTL, eceJclDebug, eceEurekaLog };
// Windows versions; on this platform always wUnknown.
enum TWindowsVersion : int { wUnknown = 0, wServer2019_64 = 28 };
enum TIssueType : int { itUnexpectedException, itLogFileContent, itSupportRequest };

class TEndUserBug {
public:
    // Empty texts; the date (UTC now) and the system descriptions filled.
    TEndUserBug();
    TEndUserBug(const QString& aSubject, const QString& aRawText, const QString& aVerDigits,
        const QString& aBody = QString());

    // Copies every property and the tag.
    void AssignFrom(const TEndUserBug& aOther);
    // Always true with an empty message.
    bool ValidateBugData(QString& aErrorMsg) const;
    // The JSON object of the properties, keys in declaration order.
    QByteArray ToJsonText() const;

    QString IssueSubject;
    QString IssueBody;
    QString ProdVerDigits;
    QString RawTextByExceptionCatcher;
    QString UserEmail;
    QByteArray AttachmentData; // empty in this program; sent as Base64
    QString AttachmentFileName;
    QDateTime ReportDate; // UTC
    QString ErrorMsg;
    TIssueReportChannel IssueReportChannel = ircByExceptionCatcher;
    TExceptionCatchingEngine ExceptionEngine = eceMadExcept;
    QString OSNameAndVersion;
    QString CpuInfoString;
    QString BiosInfoString;
    TWindowsVersion OsVersionNum = wUnknown;
    TIssueType IssueType = itUnexpectedException;
    QString ExceptionClassName;
    QString ScreenshotPngBase64;
    qint32 ExceptionLocationCrc = 0;
    qint32 CallStackCrc = 0;

    QString FTagValue; // not sent

    // The JSON keys in the order they are sent.
    static const QStringList& JsonKeys();
};

// A list of reports, owning them or not; the count is guarded by its lock.
class TEndUserBugList {
public:
    explicit TEndUserBugList(bool aOwnsObjects = true);
    ~TEndUserBugList();
    TEndUserBugList(const TEndUserBugList&) = delete;
    TEndUserBugList& operator=(const TEndUserBugList&) = delete;

    void Add(TEndUserBug* aBug);
    int GetBugCount() const;
    TEndUserBug* At(int aIndex) const;
    // The raw report texts joined by an empty line (CR LF CR LF).
    QString GetAllRawTextByExceptionCatcher() const;
    // The first report whose tag equals aTag exactly; nullptr when none.
    TEndUserBug* FindByTagValue(const QString& aTag) const;

private:
    bool FOwnsObjects;
    mutable std::mutex FLock;
    std::vector<TEndUserBug*> FItems;
};

struct TUploadResult {
    int SucceededCount = 0;
    QString ErrorMessage;
    void Reset()
    {
        SucceededCount = 0;
        ErrorMessage.clear();
    }
};

// The global settings of the upload. Each getter answers the configured text
// or its default. Set by the program's start-up (RegisterIssueReporting).
class TIssueUploadGlobalSettings {
public:
    TIssueUploadGlobalSettings() = delete;

    // Clears every configured text and the initialised flag.
    static void Init();
    static bool Initialized();

    static QString GetProductName(); // default: the program file's name
    static void SetProductName(const QString& aValue);
    // Default: the program's four-part version; "0.0.0.0" when it has none.
    static QString GetProductVersion();
    static void SetProductVersion(const QString& aValue);
    static QString GetServerApiRoot(); // default: empty
    static void SetIssueServerUrl(const QString& aValue);
    static QString GetConnectionFailedMsg(); // with the API root in place of %
    static QString GetApiMismatchMsg();
    static QString GetCopiedMsg();
    static QString GetUploadedMsg(int aCount);
    static QString GetUploadingMsg();
    static QString GetEmailPrompt();
    static QString GetSupportEmail();
    static void SetSupportEmail(const QString& aValue);
    // Never shown or logged.
    static QString GetApiKey();
    static void SetApiKey(const QString& aValue);
};

// Where the update and issue server is and who the program is to it. Each
// value comes from, in this order: an environment variable (tests point the
// program at their stand-in server), the settings (the server's address,
// which Options shows), the parameter store Params.ini (keys of section
// "Params"), the built-in default.
class TIssueServerConfig {
public:
    TIssueServerConfig() = delete;
    // BRC_ISSUE_SERVER_URL, the setting "UpdateServerUrl", "IssueServerUrl";
    // empty by default: the program has no server of its own, and nothing asks
    // for a newer version or sends a report until the person sets an address.
    static QString ServerUrl();
    // BRC_ISSUE_PRODUCT_ID, "IssueServerProductId"; default: the product id.
    static QString ProductId();
    // BRC_ISSUE_API_KEY, "IssueServerApiKey"; default: the product's public
    // key (an identifier of the product, not a secret).
    static QString ApiKey();
};

class TIssueUploadUtils {
public:
    TIssueUploadUtils() = delete;

    // "{{{gorvashReportStart source=<source>}}}", CR LF, the text, CR LF,
    // "{{{gorvashReportEnd}}}".
    static QString WrapBugReportTextWithSeparatingLines(const QString& aText, const QString& aSource);
    // The clipboard fall-back text (lines end with CR LF): with aWithSupport
    // the line naming the support address first, then "Don't change the text
    // below", two empty lines and the wrapped report.
    static QString ComposeClipboardText(const QString& aRawText, bool aWithSupport);
    // Puts that text on the clipboard and shows the copied toast. GUI thread.
    static void CopyErrorMessagesToClipboard(const QString& aRawText, bool aWithSupport);

    static QString ComposeJsonStringForStackTraceForLogging(const QStringList& aStackTrace,
        const QString& aEngine, const QString& aExceptionClass, const QString& aExceptionMsg,
        const QString& aThreadName);
    // True when aJson has "dataType" "stackTrace"; fills the three outputs then.
    static bool ExtractStaceTraceFromJsonString(
        const QString& aJson, QStringList& aStackTrace, QString& aEngine, QString& aExceptionClass);
};

// The platform's descriptions the report carries.
QString IssueOsDescription();
QString IssueCpuDescription();
QString IssueBiosDescription();
