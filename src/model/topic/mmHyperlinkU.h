#pragma once

// The hyperlinks of a topic: web and e-mail addresses, Outlook item links, files
// and folders (absolute, or relative to the folder of the map file). One link
// may be the default, which the topic's link indicator opens and shows.
// Setters store a differing value only and report nothing; the topic reports.

#include "kz/KzObjectList.h"

#include <QString>

class TmmHyperLink {
public:
    TmmHyperLink() = default;
    TmmHyperLink(const QString& aUrl, const QString& aCaption, bool aIsDefault);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& aValue);
    bool IsDefault() const { return FIsDefault; }
    void SetIsDefault(bool aValue);
    // The address or path as entered (a relative path is relative to the map's folder).
    const QString& Url() const { return FUrl; }
    void SetUrl(const QString& aValue);

    // Url, Caption and IsDefault of aSource.
    void Assign(const TmmHyperLink& aSource);

    // For a relative file path that exists below aBaseDir: that absolute path;
    // otherwise Url unchanged.
    QString GetAbsoluteUrl(const QString& aBaseDir) const;

    // Index (TmmSystemImages) of the icon that stands for the link; -1 when none.
    // aMindMapPath is the map file, whose folder relative links start from.
    int GetSystemImageIdxByExt(const QString& aMindMapPath) const;

private:
    QString FCaption;
    bool FIsDefault = false;
    QString FUrl;
};

class TmmHyperlinkList : public TKzObjectList<TmmHyperLink> {
public:
    using TKzObjectList::TKzObjectList;

    // aLink becomes the default and every other link of this list stops being
    // one; aLink need not be in the list (nullptr: no link stays default).
    void SetDefaultLink(TmmHyperLink* aLink);
    // The first default link; without one, the first link when
    // ReturnFirstIfNoDefault, else nullptr; nullptr for an empty list.
    TmmHyperLink* FindDefaultLink(bool ReturnFirstIfNoDefault) const;
};

// Folder dialog through the user-interface service; true and the folder in
// aDirectory when the user chose one (aDirectory unchanged otherwise).
bool SelectDirectoryW(const QString& aCaption, const QString& aRoot, QString& aDirectory);

// The platform's file-type icons: each distinct icon (a theme icon name from the
// MIME database) gets a stable index for the life of the process, so the model
// can keep an index as the original kept a system image list index; views turn
// it back into an icon with IconName. Thread-safe.
class TmmSystemImages {
public:
    // Icon of a file extension with its dot (".pdf"; letter case does not matter),
    // or of a whole file name; cached per lower-cased key; -1 for an empty key.
    static int IndexByExt(const QString& aFileExt);
    // Icon of an existing file or folder (by name, the content is not read); -1
    // when the path does not exist.
    static int IndexOfFile(const QString& aPath);
    // Theme icon name of an index; empty for an invalid index.
    static QString IconName(int aIndex);
};

// The extension of a path with its dot ("" when the last part has none).
QString MmExtractFileExt(const QString& aPath);
