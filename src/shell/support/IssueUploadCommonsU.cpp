/*
 * Builds the data and texts of an issue report and holds the settings its upload uses. A
 * TEndUserBug starts with the UTC date and the system descriptions, takes the error texts, and
 * turns itself into JSON by pairing keys and values by position. TEndUserBugList keeps reports
 * behind a mutex. The upload settings sit in one process-wide record reached under its lock, while
 * TIssueServerConfig works out server values from the environment, the program's settings or the
 * parameter file. The remaining functions compose the clipboard text and convert stack traces to
 * and from JSON.
 */
#include "shell/support/IssueUploadCommonsU.h"

#include "model/settings/AppSettingU.h"

#include "controller/AppGlobals.h"
#include "kz/KzFileUtils.h"
#include "kz/KzUIScaleHelperU.h"
#include "kz/mtUiServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Lock guards all the fields below it, so new code that reads or writes them has to take it first.
struct TSettings {
    std::mutex Lock;
    bool Initialized = false;
    QString ProductName, ProductVersion, ServerApiRoot, SupportEmail, ApiKey;
};

TSettings& Settings()
{
    static TSettings* s = new TSettings; // the upload thread may still read at exit
    return *s;
}

// The pointer to member lets one function serve each text setting. The value is copied out under
// the lock, so the caller works on its own copy. The mutex is not recursive: this must not be
// called while Lock is held.
QString Get(QString TSettings::*aField)
{
    std::lock_guard<std::mutex> g(Settings().Lock);
    return Settings().*aField;
}

// A write marks the settings as initialised even when the stored text is empty.
void Set(QString TSettings::*aField, const QString& aValue)
{
    std::lock_guard<std::mutex> g(Settings().Lock);
    Settings().*aField = aValue;
    Settings().Initialized = true;
}

// Reads at most 512 bytes. A file that is missing, unreadable or empty gives an empty text, so
// callers need no separate error path.
QString ReadFirstLine(const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine(512)).trimmed();
}

// One JSON value as text ("..." with escapes, a number).
QByteArray JsonValueText(const QJsonValue& aValue)
{
    // QJsonDocument holds an array or an object, not a bare value. The value is therefore wrapped
    // in an array and the two brackets are cut off again: 5 becomes [5] and then 5, and a text
    // keeps its quotes and escapes.
    QByteArray a = QJsonDocument(QJsonArray { aValue }).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// The environment variable wins over the stored parameter, and that wins over the default. A
// variable holding only spaces still counts as set and gives an empty text, whereas a stored value
// of only spaces falls back to the default.
QString ConfigValue(const char* aEnv, const QString& aParam, const QString& aDefault)
{
    const QByteArray env = qgetenv(aEnv);
    if (!env.isEmpty())
        return QString::fromUtf8(env).trimmed();
    const QString stored = KzReadParam(KzParamsIniFileName(), aParam).trimmed();
    return stored.isEmpty() ? aDefault : stored;
}

} // namespace

// ------------------------------------------------------------------ system descriptions

QString IssueOsDescription()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString IssueCpuDescription()
{
    QString model;
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine(1024));
            if (line.startsWith(QLatin1String("model name"))) {
                model = line.section(QLatin1Char(':'), 1).trimmed();
                break;
            }
        }
    }
    const QString cores = QString::number(QThread::idealThreadCount());
    // Without a model name the processor architecture stands in, as in "x86_64, 8 logical
    // processors".
    return (model.isEmpty() ? QSysInfo::currentCpuArchitecture() : model) + QStringLiteral(", ") + cores
        + QStringLiteral(" logical processors");
}

QString IssueBiosDescription()
{
    const QString vendor = ReadFirstLine(QStringLiteral("/sys/class/dmi/id/bios_vendor"));
    const QString version = ReadFirstLine(QStringLiteral("/sys/class/dmi/id/bios_version"));
    // Trimming drops the joining space when one part is missing, and gives an empty text when both
    // are.
    return QString(vendor + QLatin1Char(' ') + version).trimmed();
}

// ------------------------------------------------------------------ TEndUserBug

TEndUserBug::TEndUserBug()
    : ReportDate(QDateTime::currentDateTimeUtc())
    , OSNameAndVersion(IssueOsDescription())
    , CpuInfoString(IssueCpuDescription())
    , BiosInfoString(IssueBiosDescription())
{
}

// The default constructor runs first and fills the date and system texts. The four arguments are
// then assigned, and the other properties keep their defaults.
TEndUserBug::TEndUserBug(
    const QString& aSubject, const QString& aRawText, const QString& aVerDigits, const QString& aBody)
    : TEndUserBug()
{
    IssueSubject = aSubject;
    RawTextByExceptionCatcher = aRawText;
    ProdVerDigits = aVerDigits;
    IssueBody = aBody;
}

void TEndUserBug::AssignFrom(const TEndUserBug& aOther) { *this = aOther; }

bool TEndUserBug::ValidateBugData(QString& aErrorMsg) const
{
    aErrorMsg.clear();
    return true;
}

// The order here must match the values array in ToJsonText() entry by entry, since the two are
// joined by index. Both hold 20 entries; a property that is to be sent needs a place in each.
const QStringList& TEndUserBug::JsonKeys()
{
    static const QStringList keys { QStringLiteral("IssueSubject"), QStringLiteral("IssueBody"),
        QStringLiteral("ProdVerDigits"), QStringLiteral("RawTextByExceptionCatcher"),
        QStringLiteral("UserEmail"), QStringLiteral("AttachmentData"), QStringLiteral("AttachmentFileName"),
        QStringLiteral("ReportDate"), QStringLiteral("ErrorMsg"), QStringLiteral("IssueReportChannel"),
        QStringLiteral("ExceptionEngine"), QStringLiteral("OSNameAndVersion"),
        QStringLiteral("CpuInfoString"), QStringLiteral("BiosInfoString"), QStringLiteral("OsVersionNum"),
        QStringLiteral("IssueType"), QStringLiteral("ExceptionClassName"),
        QStringLiteral("ScreenshotPngBase64"), QStringLiteral("ExceptionLocationCrc"),
        QStringLiteral("CallStackCrc") };
    return keys;
}

// Written by hand because QJsonObject sorts its keys, which would lose the declaration order.
// Enums go out as numbers, the attachment as Base64, and the date as UTC without a zone suffix,
// for example 2024-03-05T14:07:09.
QByteArray TEndUserBug::ToJsonText() const
{
    const QJsonValue values[] = { IssueSubject, IssueBody, ProdVerDigits, RawTextByExceptionCatcher,
        UserEmail, QString::fromLatin1(AttachmentData.toBase64()), AttachmentFileName,
        ReportDate.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), ErrorMsg, int(IssueReportChannel),
        int(ExceptionEngine), OSNameAndVersion, CpuInfoString, BiosInfoString, int(OsVersionNum),
        int(IssueType), ExceptionClassName, ScreenshotPngBase64, ExceptionLocationCrc, CallStackCrc };
    const QStringList& keys = JsonKeys();
    QByteArray out = "{";
    // The key count is the bound for both arrays, so a key without a matching value would read
    // past the end of values.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i)
            out += ',';
        out += JsonValueText(keys[i]) + ':' + JsonValueText(values[i]);
    }
    out += '}';
    return out;
}

// ------------------------------------------------------------------ TEndUserBugList

TEndUserBugList::TEndUserBugList(bool aOwnsObjects)
    : FOwnsObjects(aOwnsObjects)
{
}

// Takes no lock: no other thread may still be using the list. With ownership, pointers handed out
// earlier by At() or FindByTagValue() dangle afterwards.
TEndUserBugList::~TEndUserBugList()
{
    if (FOwnsObjects)
        for (TEndUserBug* b : FItems)
            delete b;
}

// An owning list deletes the report later, so the caller must not, and must not add the same one
// twice. Null must not be added either, because the text and tag searches dereference each item.
void TEndUserBugList::Add(TEndUserBug* aBug)
{
    std::lock_guard<std::mutex> g(FLock);
    FItems.push_back(aBug);
}

int TEndUserBugList::GetBugCount() const
{
    std::lock_guard<std::mutex> g(FLock);
    return int(FItems.size());
}

// An index out of range, negative ones included, gives nullptr. The lock covers the lookup only,
// not later use of the report.
TEndUserBug* TEndUserBugList::At(int aIndex) const
{
    std::lock_guard<std::mutex> g(FLock);
    return aIndex >= 0 && aIndex < int(FItems.size()) ? FItems[size_t(aIndex)] : nullptr;
}

QString TEndUserBugList::GetAllRawTextByExceptionCatcher() const
{
    std::lock_guard<std::mutex> g(FLock);
    QStringList texts;
    for (const TEndUserBug* b : FItems)
        texts << b->RawTextByExceptionCatcher;
    return texts.join(CRLF + CRLF);
}

// Tags start out empty, so searching for an empty text finds the first report that was never
// tagged.
TEndUserBug* TEndUserBugList::FindByTagValue(const QString& aTag) const
{
    std::lock_guard<std::mutex> g(FLock);
    for (TEndUserBug* b : FItems)
        if (b->FTagValue == aTag)
            return b;
    return nullptr;
}

// ------------------------------------------------------------------ settings

void TIssueUploadGlobalSettings::Init()
{
    // One lock spans the whole reset, so no setter can slip in between the cleared fields.
    std::lock_guard<std::mutex> g(Settings().Lock);
    TSettings& s = Settings();
    s.Initialized = false;
    s.ProductName.clear();
    s.ProductVersion.clear();
    s.ServerApiRoot.clear();
    s.SupportEmail.clear();
    s.ApiKey.clear();
}

bool TIssueUploadGlobalSettings::Initialized()
{
    std::lock_guard<std::mutex> g(Settings().Lock);
    return Settings().Initialized;
}

// The fallback is worked out on each call and never stored, so asking for the name does not mark
// the settings as initialised.
QString TIssueUploadGlobalSettings::GetProductName()
{
    const QString v = Get(&TSettings::ProductName);
    return v.isEmpty() ? QFileInfo(GetProgramFileName()).fileName() : v;
}

void TIssueUploadGlobalSettings::SetProductName(const QString& aValue)
{
    Set(&TSettings::ProductName, aValue);
}

QString TIssueUploadGlobalSettings::GetProductVersion()
{
    const QString v = Get(&TSettings::ProductVersion);
    if (!v.isEmpty())
        return v;
    // A build without version data reports 0.0.0.0 rather than failing the
    // report that is being built.
    try {
        return GetFileVersionStr();
    } catch (...) {
        return QStringLiteral("0.0.0.0");
    }
}

void TIssueUploadGlobalSettings::SetProductVersion(const QString& aValue)
{
    Set(&TSettings::ProductVersion, aValue);
}

QString TIssueUploadGlobalSettings::GetServerApiRoot() { return Get(&TSettings::ServerApiRoot); }

// The address is stored as given, without trimming or checking. An empty one means that no server
// is configured, which GetConnectionFailedMsg() reports in its own words.
void TIssueUploadGlobalSettings::SetIssueServerUrl(const QString& aValue)
{
    Set(&TSettings::ServerApiRoot, aValue);
}

QString TIssueUploadGlobalSettings::GetConnectionFailedMsg()
{
    if (GetServerApiRoot().isEmpty())
        return QStringLiteral(
            "No server for bug reports is configured (Options, Startup page: Update server). "
            "Try sending it via email.");
    return QStringLiteral("Failed connecting to the bug-report server (%1). Try sending it via email.")
        .arg(GetServerApiRoot());
}

QString TIssueUploadGlobalSettings::GetApiMismatchMsg()
{
    return QStringLiteral("Connected, but the API versions don't match. Try use email instead.");
}

QString TIssueUploadGlobalSettings::GetCopiedMsg()
{
    return QStringLiteral(
        "Copied the error messages to clipboard, send it to our support email (included in the "
        "copied messages)");
}

QString TIssueUploadGlobalSettings::GetUploadedMsg(int aCount)
{
    return QStringLiteral("Uploaded %1 bug report(s)").arg(aCount);
}

QString TIssueUploadGlobalSettings::GetUploadingMsg()
{
    return QStringLiteral("Uploading, don't quit now...");
}

QString TIssueUploadGlobalSettings::GetEmailPrompt()
{
    return QStringLiteral(
        "Email address (optional, we'll ONLY contact you if we need to ask questions about the issue): ");
}

QString TIssueUploadGlobalSettings::GetSupportEmail() { return Get(&TSettings::SupportEmail); }

void TIssueUploadGlobalSettings::SetSupportEmail(const QString& aValue)
{
    Set(&TSettings::SupportEmail, aValue);
}

QString TIssueUploadGlobalSettings::GetApiKey() { return Get(&TSettings::ApiKey); }

void TIssueUploadGlobalSettings::SetApiKey(const QString& aValue) { Set(&TSettings::ApiKey, aValue); }

QString TIssueServerConfig::ServerUrl()
{
    const QString configured = GetAppSetting().UpdateServerUrl.trimmed();
    // The variable is tested here as well because the program's setting ranks between it and the
    // parameter file. With the variable set to A and the setting to B, this test fails and
    // ConfigValue() returns A.
    if (qEnvironmentVariableIsEmpty("BRC_ISSUE_SERVER_URL") && !configured.isEmpty())
        return configured;
    return ConfigValue("BRC_ISSUE_SERVER_URL", QStringLiteral("IssueServerUrl"), QString());
}

QString TIssueServerConfig::ProductId()
{
    return ConfigValue(
        "BRC_ISSUE_PRODUCT_ID", QStringLiteral("IssueServerProductId"), TAppGlobals::GetGorvashSvrProdUid());
}

QString TIssueServerConfig::ApiKey()
{
    return ConfigValue("BRC_ISSUE_API_KEY", QStringLiteral("IssueServerApiKey"),
        QStringLiteral("brindlecove-desktop-public"));
}

// ------------------------------------------------------------------ utilities

QString TIssueUploadUtils::WrapBugReportTextWithSeparatingLines(const QString& aText, const QString& aSource)
{
    // Only the source goes through arg(). The report text is appended afterwards, so a "%1" inside
    // it stays as it is.
    return QStringLiteral("{{{gorvashReportStart source=%1}}}").arg(aSource) + CRLF + aText + CRLF
        + QStringLiteral("{{{gorvashReportEnd}}}");
}

QString TIssueUploadUtils::ComposeClipboardText(const QString& aRawText, bool aWithSupport)
{
    QString s;
    if (aWithSupport)
        s += QStringLiteral("Please send the following error messages to: ")
            + TIssueUploadGlobalSettings::GetSupportEmail() + CRLF;
    // The first line break ends the sentence and the other two make the empty lines.
    s += QStringLiteral("Don't change the text below") + CRLF + CRLF + CRLF;
    s += WrapBugReportTextWithSeparatingLines(aRawText, QStringLiteral("madExcept"));
    return s;
}

void TIssueUploadUtils::CopyErrorMessagesToClipboard(const QString& aRawText, bool aWithSupport)
{
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(ComposeClipboardText(aRawText, aWithSupport));
    UiService().ShowNotification(TIssueUploadGlobalSettings::GetCopiedMsg(), ntInfo, 5000);
}

// Call this on the thread being described: the id is taken from the current thread, while the name
// comes from the caller.
QString TIssueUploadUtils::ComposeJsonStringForStackTraceForLogging(const QStringList& aStackTrace,
    const QString& aEngine, const QString& aExceptionClass, const QString& aExceptionMsg,
    const QString& aThreadName)
{
    QJsonObject o;
    o.insert(QStringLiteral("dataType"), QStringLiteral("stackTrace"));
    o.insert(QStringLiteral("stackTraceEngine"), aEngine);
    o.insert(QStringLiteral("stackTraceStrings"), QJsonArray::fromStringList(aStackTrace));
    o.insert(QStringLiteral("exceptionClassName"), aExceptionClass);
    o.insert(QStringLiteral("exceptionMsg"), aExceptionMsg);
    o.insert(QStringLiteral("threadName"), aThreadName);
    // Kept as decimal text because a JSON number read as a double loses digits above 2^53.
    o.insert(QStringLiteral("threadId"), QString::number(quintptr(QThread::currentThreadId())));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Malformed JSON parses to an empty object, fails the dataType test and returns false with the
// outputs untouched. The exception message and the thread fields are not handed back.
bool TIssueUploadUtils::ExtractStaceTraceFromJsonString(
    const QString& aJson, QStringList& aStackTrace, QString& aEngine, QString& aExceptionClass)
{
    const QJsonObject o = QJsonDocument::fromJson(aJson.toUtf8()).object();
    if (o.value(QLatin1String("dataType")).toString() != QLatin1String("stackTrace"))
        return false;
    aStackTrace.clear();
    for (const QJsonValue& v : o.value(QLatin1String("stackTraceStrings")).toArray())
        aStackTrace << v.toString();
    // A missing key gives an empty text and the result is still true, so success proves only the
    // dataType.
    aEngine = o.value(QLatin1String("stackTraceEngine")).toString();
    aExceptionClass = o.value(QLatin1String("exceptionClassName")).toString();
    return true;
}
