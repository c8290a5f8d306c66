#pragma once

// The picture libraries of the sidebars: the image library ("Images") and the
// legacy icon library ("Icons") live in the per-user data folder, where the
// user adds, renames and deletes files. The program installs a library of its
// own in its data folder (<program data>/Images, <program data>/Icons); the
// first time a per-user library folder is used it gets a copy of the installed
// one (files the user has already are kept) and the hidden mark
// ".installed-library", after which it is never filled again, so what the user
// deleted stays deleted.

#include <QString>

class TmtLibraryFolders {
public:
    TmtLibraryFolders() = delete;

    // TmtAppPaths::GetImagesFolder / GetLegacyIconsFolder (no trailing "/"), filled
    // from the installed library the first time (see above).
    static QString ImagesFolder();
    static QString LegacyIconsFolder();

    // Copies the files and folders of aSource into aTarget (made when
    // missing), skipping what exists already and links; false when something
    // could not be copied. A missing aSource copies nothing and is no failure.
    static bool CopyLibrary(const QString& aSource, const QString& aTarget);

    // True when aPath, with every symbolic link in it followed, lies inside
    // aRoot (also followed): what a link leads to outside the library is
    // never listed or searched.
    static bool IsInside(const QString& aRoot, const QString& aPath);
};
