#pragma once

// Bookmarks and link annotations added to a written PDF file with libqpdf.
// Only standard types cross this boundary: the unit is compiled on its own
// and, with compilers whose C++20 mode cannot take qpdf's headers, in C++17.

#include <string>
#include <vector>

namespace mtpdf {

// A place on a page in PDF user space: page index, top in points from the
// page's lower edge.
struct TPdfPlace {
    int Page = 0;
    double Top = 0;
};

// One bookmark; levels start at 1 (up to 7), nested by the nearest open
// bookmark of a smaller level.
struct TPdfBookmark {
    int Level = 1;
    std::string TitleUtf8;
    TPdfPlace Place;
};

// A clickable area in points: to a place of the document, or to a web address.
struct TPdfLink {
    int Page = 0;
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
    bool Internal = false;
    TPdfPlace Dest;
    std::string Uri;
};

// Rewrites the file in place with the bookmarks and links; link annotations
// the file had are replaced. Entries on pages the file does not have are
// left out. Returns false when the rewritten file cannot replace the old one
// (the old one is then unchanged); qpdf's own failures throw std::exception.
bool AddPdfOutlineAndLinks(const std::string& aPath, const std::vector<TPdfBookmark>& aBookmarks,
    const std::vector<TPdfLink>& aLinks);

} // namespace mtpdf
