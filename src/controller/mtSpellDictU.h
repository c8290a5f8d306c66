#pragma once

// Getting more spelling dictionaries. They come with the Linux distribution
// (Hunspell packages), so nothing is downloaded: the program names the
// package and offers the package manager or the dictionaries folder.

#include <QString>

// Says which package holds the selected dictionary (setting HunSpellCheckDict)
// and offers to open the package manager when one is installed, otherwise the
// dictionaries folder (created when missing).
void DownloadSpellDict();
// The Debian package of a Hunspell dictionary name: "hunspell-en-us" for
// "en_US", "hunspell-fr" for "fr_FR" (languages whose package covers every
// region); "" for an empty name.
QString SpellDictPackageName(const QString& aDictName);
// The graphical package manager found on the PATH ("" when none).
QString FindPackageManager();
