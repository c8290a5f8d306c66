/*
 * Connects the program to the desktop: opening addresses and files, finding the program for a
 * document, icons, clipboard file lists and mail. A launch can fail at once, seen in its result,
 * or later, told through a callback, and the web page and mail routines show the same box for
 * both. The program for a document is found by going from its MIME type to desktop-entry ids, then
 * to an entry's Exec line, then to an executable. The icon methods share FSysImageTypes, in which
 * a type's position is its image index. The Outlook queries answer false.
 */
#include "common/MyUtilsFiles.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "kz/KzShellLauncherU.h"
#include "kz/KzShellRegistrationU.h"
#include "kz/mtUiServices.h"
#include "platform/mtExceptions.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtGui/QAction> // QtGui in Qt 6

namespace {

// The first program-name token of a desktop entry's Exec line; aInTerminal
// tells whether the entry asks for a terminal ("Terminal=true").
QString ExecProgramOfDesktopFile(const QString& aDesktopFile, bool& aInTerminal)
{
    // Set before the file is opened, so an unreadable entry reports no terminal.
    aInTerminal = false;
    QFile f(aDesktopFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    QString program;
    // The loop runs to the end even after Exec is found, because the Terminal line may come after
    // it.
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Other groups of a desktop entry, such as its extra actions, can have Exec lines of their
        // own; only those of the main group count.
        if (line.startsWith(u'['))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(QStringLiteral("Terminal=")))
            aInTerminal = line.mid(9).trimmed() == QStringLiteral("true");
        else if (inEntry && program.isEmpty() && line.startsWith(QStringLiteral("Exec="))) {
            // An Exec value of "/opt/my app/run" in quotes, followed by %f, has its closing quote
            // at index 16, so the 15 characters between the quotes are taken. An unquoted gedit %U
            // is cut at the first blank and gives gedit.
            const QString exec = line.mid(5).trimmed();
            program
                = exec.startsWith(u'"') ? exec.mid(1, exec.indexOf(u'"', 1) - 1) : exec.section(u' ', 0, 0);
        }
    }
    return program;
}

// The desktop-entry ids that the default-application lists name for aMimeType,
// most specific list first (the user's, then the system's; a desktop-specific
// "<desktop>-mimeapps.list" before the plain one in each folder).
QStringList DefaultDesktopIds(const QString& aMimeType)
{
    // The variable can name several desktops: "ubuntu:GNOME" makes the loop below try
    // "ubuntu-mimeapps.list", then "gnome-mimeapps.list", then the plain list, in each folder.
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower();
    // The order of the folders is the order of precedence, so the configuration folders must stay
    // ahead of the application folders.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList ids;
    for (const QString& folder : std::as_const(folders)) {
        QStringList names;
        for (const QString& d : std::as_const(desktops))
            names << d + QStringLiteral("-mimeapps.list");
        names << QStringLiteral("mimeapps.list");
        for (const QString& name : std::as_const(names)) {
            QFile f(QDir(folder).filePath(name));
            // Most of these candidate files need not exist, so one that cannot be opened is simply
            // passed over.
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            bool inDefaults = false;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (line.startsWith(u'['))
                    inDefaults = line == QStringLiteral("[Default Applications]");
                else if (inDefaults && line.section(u'=', 0, 0).trimmed() == aMimeType)
                    ids += line.section(u'=', 1).split(u';', Qt::SkipEmptyParts);
            }
        }
    }
    return ids;
}

// Starts xdg-email; false when it cannot be started.
void ShowNoMailClient()
{
    // Also handed over as a callback that may run after the mail routine has returned, so it takes
    // no arguments and uses no state of the call.
    UiService().MessageBox(GetLangStr(QStringLiteral("s_NoMapiMailClient")),
        QGuiApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
}

// xdg-email starts at once and says only later that no mail program took
// the message: then the same box.
bool LaunchMail(const QUrl& aMailto, const QStringList& aAttachments)
{
    QStringList args;
    // Each path is an argument of its own, so blanks and quotes in it need no escaping. It is made
    // absolute so that it does not depend on the working folder of the started program.
    for (const QString& file : aAttachments)
        args << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    // The fully encoded form keeps the percent-encoding made by BuildMailtoUrl; a decoded form
    // could turn encoded text back into delimiters.
    args << aMailto.toString(QUrl::FullyEncoded);
    return KzShellLauncher().StartDetached(QStringLiteral("xdg-email"), args, QString(), ShowNoMailClient);
}

QClipboard* GuiClipboard()
{
    // QGuiApplication::clipboard needs a GUI application. The cast gives null when there is no
    // application object or only a console one, and the caller then gets no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

// ---- shell ----

int TmtHelperFiles::ShellOpenUrl(const QString& aUrl, bool aScreenBusy, bool aRaiseExceptionIfFailed,
    const std::function<void()>& aNotOpened)
{
    return ShellOpen(aUrl, aScreenBusy, aRaiseExceptionIfFailed, aNotOpened);
}

void TmtHelperFiles::OpenWebPage(const QString& aUrl)
{
    // The address is captured by value because the callback may run after this method has
    // returned.
    const auto notOpened = [aUrl] {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_WebPageNotOpened"), { aUrl }),
            QGuiApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
    };
    // A result of 32 or less means that the launch failed at once, so the box is shown here; with
    // a higher result only the callback can still show it.
    if (ShellOpenUrl(aUrl, true, false, notOpened) <= 32)
        notOpened();
}

void TmtHelperFiles::SelectFileInExplorer(const QString& aFilePath, bool aShowHourglass)
{
    // Without a file manager the person is told where the file is.
    const QFileInfo fi(aFilePath);
    // Both texts are worked out now and captured by value, since the callback may need them after
    // aFilePath is gone.
    const QString file = fi.absoluteFilePath();
    const QString folder = QDir::toNativeSeparators(fi.absolutePath());
    ShowFileInExplorer(aFilePath, aShowHourglass, [file, folder] {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_FileNotShownInFileManager"), { file, folder }),
            QGuiApplication::applicationDisplayName(), MB_OK | MB_ICONERROR);
    });
}

quint32 TmtHelperFiles::WinExec32AndWait(
    const QString& aProgram, const QStringList& aArguments, const QString& startupDir)
{
    QProcess process;
    if (!startupDir.isEmpty())
        process.setWorkingDirectory(startupDir);
    // The child writes straight to this program's own output channels, so nothing it prints is
    // collected in QProcess buffers during the wait.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(aProgram, aArguments);
    // A timeout of -1 means no limit, here and below: the calling thread stays blocked until the
    // program ends, and its event loop does not run meanwhile.
    if (!process.waitForStarted(-1))
        return 0xFFFFFFFFu;
    process.waitForFinished(-1);
    // The exit code has a meaning only after a normal exit, so a crash is reported as the failure
    // value instead.
    if (process.exitStatus() != QProcess::NormalExit)
        return 0xFFFFFFFFu;
    return quint32(process.exitCode());
}

QString TmtHelperFiles::GetAssociatedExeName(const QString& aFullDocName, bool* aInTerminal)
{
    bool inTerminal = false;
    // Pointing at a local flag when the caller gave none lets the rest write through aInTerminal
    // without testing it.
    if (!aInTerminal)
        aInTerminal = &inTerminal;
    *aInTerminal = false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(aFullDocName);
    if (!type.isValid())
        return QString();
    // The type itself is tried first, then the types it derives from, so a C source file without a
    // default of its own can still open in the program for text/plain.
    QStringList types { type.name() };
    types += type.allAncestors();
    for (const QString& t : std::as_const(types)) {
        for (const QString& id : DefaultDesktopIds(t)) {
            const QString desktopFile = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
            // Each entry read overwrites the flag, so on a successful return it belongs to the
            // program returned. The reset after the loops clears what a rejected entry may have
            // left there.
            const QString program
                = desktopFile.isEmpty() ? QString() : ExecProgramOfDesktopFile(desktopFile, *aInTerminal);
            if (program.isEmpty())
                continue;
            // An absolute program path is taken as it stands, while a bare name is looked up in
            // PATH. When that lookup finds nothing, the next id gets its turn.
            const QString path
                = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
            if (!path.isEmpty())
                return path;
        }
    }
    *aInTerminal = false;
    return QString();
}

bool TmtHelperFiles::FindTerminalLaunch(const QString& aProgram, const QStringList& aArguments,
    QString& aTerminal, QStringList& aTerminalArguments)
{
    // Each terminal with the argument after which the program and its own
    // arguments follow one by one (Debian's x-terminal-emulator takes "-e").
    struct TTerminal {
        const char* Name;
        const char* RunFlag;
    };
    static constexpr TTerminal Terminals[] = { { "x-terminal-emulator", "-e" }, { "xterm", "-e" },
        { "konsole", "-e" }, { "gnome-terminal", "--" }, { "xfce4-terminal", "-x" },
        { "mate-terminal", "-x" }, { "alacritty", "-e" } };
    // The table's order is the order of preference, and the first terminal found in PATH wins.
    // When none is found, both output arguments stay as they were.
    for (const TTerminal& t : Terminals) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(t.Name));
        if (path.isEmpty())
            continue;
        aTerminal = path;
        // For xterm this gives "-e", the program, then its arguments, each as a separate list
        // element, so blanks inside them survive.
        aTerminalArguments = QStringList { QString::fromLatin1(t.RunFlag), aProgram } + aArguments;
        return true;
    }
    return false;
}

bool TmtHelperFiles::SetFileExtAssociation(const QString& FileExt, const QString& Filetype,
    const QString& FileDescription, const QString& MIMEType, const QString& ExecName)
{
    if (FileExt.isEmpty() || ExecName.isEmpty())
        return false;
    return KzSetFileExtAssociation(FileExt, Filetype, FileDescription, MIMEType, ExecName);
}

bool TmtHelperFiles::SetFileExtNewTemplate(const QString& aFileExt, const QString& aNewTemplateName)
{
    return KzSetFileExtNewTemplate(aFileExt, aNewTemplateName);
}

QString TmtHelperFiles::QuerySystemFileType(const QString& aFileExt) const
{
    // The type database matches whole file names, so ".txt" is asked about as "x.txt". When
    // several types fit, the first one is used.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x") + aFileExt);
    return types.isEmpty() ? QString() : types.first().name();
}

int TmtHelperFiles::ImageIndexOfType(const QString& aMimeType)
{
    // Extensions of the same type share one entry: ".jpg" and ".jpeg" both give the index of
    // image/jpeg. Entries may only be appended, since the extension cache and callers hold
    // positions in this list; removing or reordering any would show wrong icons.
    qsizetype idx = FSysImageTypes.indexOf(aMimeType);
    if (idx < 0) {
        FSysImageTypes << aMimeType;
        idx = FSysImageTypes.size() - 1;
    }
    return int(idx);
}

int TmtHelperFiles::GetSystemImageIdxByExt(const QString& aFileExt)
{
    const QString key = aFileExt.toLower();
    const auto it = FFileExtSysImageIndexList.constFind(key);
    if (it != FFileExtSysImageIndexList.constEnd())
        return it.value();
    // Reached only when the extension is not cached, so an override of QuerySystemFileType is not
    // asked again about an extension it has already named.
    const QString type = QuerySystemFileType(aFileExt);
    if (type.isEmpty())
        return -1;
    const int idx = ImageIndexOfType(type);
    FFileExtSysImageIndexList.insert(key, idx);
    return idx;
}

int TmtHelperFiles::GetSystemImageIdx(const QString& aFileName)
{
    const QFileInfo fi(aFileName);
    if (!fi.exists())
        return -1;
    // By name only: reading contents would be slow for long lists and could block
    // on special files.
    const QMimeDatabase db;
    // A folder is typed by what it is, so one named "old.txt" still gets the folder icon. A file
    // with an unknown extension gets the database's general default type, and therefore an index,
    // where GetSystemImageIdxByExt would answer -1.
    const QMimeType type = fi.isDir() ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                                      : db.mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
    return type.isValid() ? ImageIndexOfType(type.name()) : -1;
}

QIcon TmtHelperFiles::GetSystemImage(int aIndex) const
{
    if (aIndex < 0 || aIndex >= FSysImageTypes.size())
        return QIcon();
    const QMimeType type = QMimeDatabase().mimeTypeForName(FSysImageTypes[aIndex]);
    // When the theme lacks the icon of the exact type, the icon of its general kind is used, for
    // example a plain text icon for a source file.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

void TmtHelperFiles::SetShellIconsForMruMenuItems(const QList<QAction*>& aMruMenuItems)
{
    for (QAction* item : aMruMenuItems) {
        if (!item)
            continue;
        // An item whose file no longer exists gives -1 and keeps the icon it already has.
        const int idx = GetSystemImageIdx(item->data().toString());
        if (idx >= 0)
            item->setIcon(GetSystemImage(idx));
    }
}

// ---- clipboard file lists ----

bool TmtHelperFiles::CopyFilenamesToClipboard(const QStringList* Filenames)
{
    QClipboard* clipboard = GuiClipboard();
    if (!Filenames || Filenames->isEmpty() || !clipboard)
        return false;
    QList<QUrl> urls;
    // The loop works on a copy of each name because it shortens it: "/maps/old//" becomes
    // "/maps/old", while "/" alone is kept by the size test.
    for (QString name : *Filenames) {
        while (name.size() > 1 && name.endsWith(u'/'))
            name.chop(1);
        urls << QUrl::fromLocalFile(name);
    }
    auto* data = new QMimeData; // the clipboard takes it
    data->setUrls(urls);
    clipboard->setMimeData(data);
    return true;
}

// ---- mail ----

QUrl TmtHelperFiles::BuildMailtoUrl(const QString& aTarget, const QString& aSubject, const QString& aMsgBody)
{
    // A "mailto:" already in front is removed, whatever its case, because the scheme is set
    // separately and would otherwise appear twice.
    QString address = aTarget.trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally: a "%41" in it stays those three characters and does
    // not become "A".
    url.setPath(address, QUrl::DecodedMode);
    QUrlQuery query;
    // Values go in fully percent-encoded, so that no character of theirs can act
    // as a delimiter of the query.
    if (!aSubject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(aSubject)));
    // A body of "a & b" goes in as "a%20%26%20b".
    if (!aMsgBody.isEmpty())
        query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(aMsgBody)));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

bool TmtHelperFiles::EmailFileWithMAPI(const QString& AttachFileName)
{
    const QUrl mail = BuildMailtoUrl(QString(), QFileInfo(AttachFileName).fileName(), QString());
    // True means only that xdg-email was started. The box below is for a failed start; a failure
    // found later shows it through the callback.
    if (LaunchMail(mail, { AttachFileName }))
        return true;
    ShowNoMailClient();
    return false;
}

void TmtHelperFiles::EmailWithMAPI(const QString& aTarget, const QString& aSubject, const QString& aMsgBody)
{
    if (!LaunchMail(BuildMailtoUrl(aTarget, aSubject, aMsgBody), {}))
        ShowNoMailClient();
}

void TmtHelperFiles::EmailWithDefaultMailClient(
    const QString& aTarget, const QString& aSubject, const QString& aMsgBody)
{
    // The check comes first, so a malformed address starts no program; an empty one is allowed and
    // leaves the recipient open.
    mtAssert(aTarget.isEmpty() || TmtHelperText::IsEmail(aTarget), "src/common/MyUtilsFiles", __LINE__);
    const QUrl mail = BuildMailtoUrl(aTarget, aSubject, aMsgBody);
    // Unlike EmailWithMAPI, a failed start of xdg-email falls back to the desktop's general
    // opener, with exceptions switched on. Once xdg-email has started, the fallback is no longer
    // tried, even if it finds no mail program.
    if (!LaunchMail(mail, {}))
        ShellOpenUrl(mail.toString(QUrl::FullyEncoded), true, true, ShowNoMailClient);
}

// ---- Outlook ----

bool TmtHelperFiles::GetOutlookSelectedItemProp(QString&, QString&) { return false; }
// The output arguments are left as they were, so callers must test the result before reading them.
bool TmtHelperFiles::GetOutlookCurrentFolderProp(QString&, QString&) { return false; }
bool TmtHelperFiles::GetOutlookSelectedItemsEntryIdAndCaption(QStringList&) { return false; }
bool TmtHelperFiles::GetOutlookSelectedContactProps(QString&, QString&) { return false; }

bool TmtHelperFiles::DataObjHasFormat(const QMimeData* aDropMasterTextTarget, const QString& aFmtName)
{
    // The format name must match exactly, including case; a null object offers no formats and
    // gives false.
    return aDropMasterTextTarget && aDropMasterTextTarget->formats().contains(aFmtName);
}

bool TmtHelperFiles::GetDroppedOutlookItemsEntryIdAndCaption(const QMimeData*, QStringList&) { return false; }

bool TmtHelperFiles::GetDroppedOutlookItemsEntryIdAndCaption(const QMimeData*, QStringList&, QStringList&)
{
    return false;
}

QByteArray TmtHelperFiles::MD_5_Hash(const QByteArray& aStr)
{
    // toHex writes lower-case digits, hence the toUpper. Empty input still gives a full 32-digit
    // digest, not an empty text.
    return QCryptographicHash::hash(aStr, QCryptographicHash::Md5).toHex().toUpper();
}
