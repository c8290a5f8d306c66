/*
 * Finds an icon font file, adds it to Qt's application fonts once and remembers its id and family
 * for later callers.
 */
#include "platform/mtIconFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#ifndef BRC_DEFAULT_MDI_FONT_PATH
#define BRC_DEFAULT_MDI_FONT_PATH ""
#endif

namespace {
// An id of 0 is valid, so -1 marks the font as not registered.
int gFontId = -1;
QString gFamily;
}

QString TmtIconFont::DefaultFontPath() { return QString::fromUtf8(BRC_DEFAULT_MDI_FONT_PATH); }

bool TmtIconFont::Register()
{
    if (gFontId >= 0)
        return true;
    QStringList candidates;
    const QString env = qEnvironmentVariable("BRINDLECOVE_MDI_FONT");
    if (!env.isEmpty())
        candidates << env;
    candidates << DefaultFontPath();
    for (const QString& path : std::as_const(candidates)) {
        if (path.isEmpty() || !QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        const QStringList fams = QFontDatabase::applicationFontFamilies(id);
        if (fams.isEmpty())
            continue;
        // Set together and only after a family is known, so a failed candidate leaves both as they
        // were and the next one is tried.
        gFontId = id;
        gFamily = fams.first();
        return true;
    }
    return false;
}

bool TmtIconFont::IsRegistered() { return gFontId >= 0; }

QString TmtIconFont::FamilyName()
{
    return gFamily.isEmpty() ? QStringLiteral("Material Design Icons") : gFamily;
}
