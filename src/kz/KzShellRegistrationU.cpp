#include "kz/KzShellRegistrationU.h"

#include "platform/mtAtomicFileU.h"
#include "platform/mtExceptions.h"
#include "platform/mtIniFileU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Every file written here has a name of the program's own in a folder of the
// person's (the type's description, its desktop entry, a template in the
// Templates folder): a symbolic link found at that name is refused, never
// written through, so that no file elsewhere is replaced.
bool WriteFileAtomically(const QString& aFileName, const QByteArray& aContent)
{
    if (!QDir().mkpath(QFileInfo(aFileName).absolutePath()))
        return false;
    try {
        MmWriteBytesAtomically(aFileName, QStringLiteral("file"), aContent, TmtLinkPolicy::Refuse);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// A value of a desktop entry's Exec key: the program quoted as the desktop
// entry format asks (so blanks and special characters stay part of it).
QString QuotedExecArgument(const QString& aProgram)
{
    QString q;
    for (const QChar c : aProgram) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        q += c;
    }
    // In a desktop file the backslash itself is escaped once more.
    q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    q.replace(QLatin1String("%"), QLatin1String("%%"));
    return u'"' + q + u'"';
}

QString XmlEscaped(const QString& aText) { return aText.toHtmlEscaped(); }

} // namespace

QString KzUserTemplatesFolder()
{
    const QString home = QDir::homePath();
    QFile f(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("XDG_TEMPLATES_DIR=")))
                continue;
            QString value = line.mid(int(sizeof("XDG_TEMPLATES_DIR=")) - 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            value.replace(QLatin1String("$HOME"), home);
            // "$HOME/" alone means the folder is switched off.
            if (QDir::cleanPath(value) == QDir::cleanPath(home))
                return QString();
            return value;
        }
    }
    return home + QStringLiteral("/Templates");
}

bool KzSetFileExtAssociation(const QString& aFileExt, const QString& aFileType,
    const QString& aFileDescription, const QString& aMimeType, const QString& aExecName)
{
    static const QRegularExpression extRe(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
    static const QRegularExpression typeRe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    static const QRegularExpression mimeRe(QStringLiteral("^[a-z0-9.+-]+/[A-Za-z0-9.+_-]+$"));
    if (!extRe.match(aFileExt).hasMatch() || !typeRe.match(aFileType).hasMatch() || aExecName.isEmpty()
        || aExecName.contains(u'\n'))
        return false;
    const QString mime
        = aMimeType.isEmpty() ? QStringLiteral("application/x-") + aFileType.toLower() : aMimeType;
    if (!mimeRe.match(mime).hasMatch())
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString description = QString(aFileDescription).replace(u'\n', u' ');

    // 1. The type and its file name pattern.
    const QString package
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         "  <mime-type type=\"%1\">\n"
                         "    <comment>%2</comment>\n"
                         "    <glob pattern=\"*%3\"/>\n"
                         "  </mime-type>\n"
                         "</mime-info>\n")
              .arg(XmlEscaped(mime), XmlEscaped(description), XmlEscaped(aFileExt.toLower()));
    const QString mimeDir = dataHome + QStringLiteral("/mime");
    if (!WriteFileAtomically(
            mimeDir + QStringLiteral("/packages/") + aFileType + QStringLiteral(".xml"), package.toUtf8()))
        return false;

    // 2. The program that opens it.
    const QString desktopId = aFileType + QStringLiteral(".desktop");
    const QString entry
        = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\n"
                         "NoDisplay=true\n")
              .arg(description.isEmpty() ? aFileType : description, QuotedExecArgument(aExecName), mime);
    if (!WriteFileAtomically(dataHome + QStringLiteral("/applications/") + desktopId, entry.toUtf8()))
        return false;

    // 3. It becomes the type's default program (other defaults stay as they are).
    if (!QDir().mkpath(configHome))
        return false;
    TmtIniFile list(configHome + QStringLiteral("/mimeapps.list"));
    list.WriteString(QStringLiteral("Default Applications"), mime, desktopId + u';');
    if (!list.TryUpdateFile())
        return false;

    // 4. The desktop's database learns the new pattern.
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!updater.isEmpty()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(updater, { mimeDir });
        if (p.waitForStarted(10000))
            p.waitForFinished(60000);
    }
    return true;
}

bool KzSetFileExtNewTemplate(const QString& aFileExt, const QString& aNewTemplateName)
{
    if (aFileExt.isEmpty() || aNewTemplateName.isEmpty())
        return false;
    const QFileInfo source(aNewTemplateName);
    if (!source.isFile() || !source.fileName().endsWith(aFileExt, Qt::CaseInsensitive))
        return false;
    const QString folder = KzUserTemplatesFolder();
    if (folder.isEmpty())
        return false;
    QFile in(source.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return WriteFileAtomically(QDir(folder).filePath(source.fileName()), in.readAll());
}
