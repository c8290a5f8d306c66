#pragma once

// Registering a file type with the desktop for the user the program runs as,
// following the freedesktop.org conventions:
//   - the type: a shared-mime-info package <data>/mime/packages/<type>.xml
//     (glob "*<ext>"), after which the desktop's MIME database is rebuilt
//     (update-mime-database, when installed);
//   - the program that opens it: a desktop entry
//     <data>/applications/<type>.desktop, made the type's default in
//     <config>/mimeapps.list ([Default Applications]);
//   - a "New" template: a file in the desktop's Templates folder
//     (XDG_TEMPLATES_DIR of user-dirs.dirs, else ~/Templates).
// <data> and <config> are XDG_DATA_HOME and XDG_CONFIG_HOME (~/.local/share
// and ~/.config by default). Files are replaced atomically; nothing is
// written for other users or the system.

#include <QString>

// The Templates folder of the desktop; empty when the user switched it off.
QString KzUserTemplatesFolder();

// Registers aFileExt (".vbrk") as aMimeType (empty: "application/x-" and the
// type name in lower case) described by aFileDescription, opened by the
// program aExecName (a program path; the file is passed as its one
// argument). aFileType names the registration ("Brindlecove.Map"; letters,
// digits, ".", "-" and "_"). False, writing nothing, when aFileExt, aFileType
// or aExecName is empty or not of that form; false when a file cannot be
// written.
bool KzSetFileExtAssociation(const QString& aFileExt, const QString& aFileType,
    const QString& aFileDescription, const QString& aMimeType, const QString& aExecName);

// Puts the template file aNewTemplateName (an existing file whose name ends
// with aFileExt) into the Templates folder, so that the file manager's "New"
// menu offers it. False when either text is empty, the file is missing or of
// another type, the folder cannot be written, or a symbolic link lies at the
// template's name there (it is left alone, and so is what it leads to).
bool KzSetFileExtNewTemplate(const QString& aFileExt, const QString& aNewTemplateName);
