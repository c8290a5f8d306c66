/*
 * Reads a finished PDF with qpdf, drops its link annotations, builds a bookmark tree and new link
 * annotations, and writes the result back to the same path. Page indexes are checked against the
 * file's page list before they select a page, and bookmarks and internal links share one form of
 * destination. qpdf handles refer to shared objects, so a change made through a copied handle
 * reaches the document itself. The new file is put together in memory before the old one is opened
 * for writing.
 */
#include "export/mtPdfOutlineU.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

// qpdf 11: its smart pointers are std::shared_ptr, without the transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace mtpdf {

namespace {

    // Builds an explicit destination array. The nulls for the left edge and the zoom leave the
    // reader's current values alone, so a jump only moves to the page and height. aPlace.Page
    // indexes the vector unchecked: callers test it with OnPage first.
    QPDFObjectHandle PdfDest(const std::vector<QPDFObjectHandle>& aPages, const TPdfPlace& aPlace)
    {
        QPDFObjectHandle d = QPDFObjectHandle::newArray();
        d.appendItem(aPages[size_t(aPlace.Page)]);
        d.appendItem(QPDFObjectHandle::newName("/XYZ"));
        d.appendItem(QPDFObjectHandle::newNull());
        d.appendItem(QPDFObjectHandle::newReal(aPlace.Top, 2));
        d.appendItem(QPDFObjectHandle::newNull());
        return d;
    }

    // The sign is tested before the cast, as -1 turned into size_t would be a huge number.
    bool OnPage(int aPage, const std::vector<QPDFObjectHandle>& aPages)
    {
        return aPage >= 0 && size_t(aPage) < aPages.size();
    }

} // namespace

// Errors that qpdf throws while reading or assembling come before the file is opened for writing,
// so the file on disk is then as it was.
bool AddPdfOutlineAndLinks(const std::string& aPath, const std::vector<TPdfBookmark>& aBookmarks,
    const std::vector<TPdfLink>& aLinks)
{
    QPDF pdf;
    pdf.processFile(aPath.c_str());
    const std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    if (pages.empty())
        return true;
    QPDFObjectHandle root = pdf.getRoot();
    // Qt's writer links every anchor as a web address, "#name" too; its link
    // annotations are replaced by ours.
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        // The annotations to keep are gathered in a new array, so no index shifts while the old
        // one is walked.
        QPDFObjectHandle kept = QPDFObjectHandle::newArray();
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (!(a.isDictionary() && a.getKey("/Subtype").isName()
                    && a.getKey("/Subtype").getName() == "/Link"))
                kept.appendItem(a);
        }
        page.replaceKey("/Annots", kept);
    }

    if (!aBookmarks.empty()) {
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        // Open nodes by level (index 0: the outline root); a node's parent is
        // the nearest open node of a smaller level.
        struct TNode {
            QPDFObjectHandle Obj;
            QPDFObjectHandle Last;
            int Count = 0;
        };
        // Slot 0 is the root and slots 1 to 7 hold the latest bookmark of each level, which is why
        // a level of 8 or more is skipped below.
        std::array<TNode, 8> open;
        std::array<bool, 8> isOpen {};
        open[0].Obj = outlines;
        isOpen[0] = true;
        // Links a child at the end of its parent's list: /Prev and /Next join it to the last
        // sibling, /First is set by the first child only, and /Last moves with each one.
        const auto appendChild = [](TNode& aParent, QPDFObjectHandle aChild) {
            aChild.replaceKey("/Parent", aParent.Obj);
            if (aParent.Last.isInitialized() && !aParent.Last.isNull()) {
                aParent.Last.replaceKey("/Next", aChild);
                aChild.replaceKey("/Prev", aParent.Last);
            } else
                aParent.Obj.replaceKey("/First", aChild);
            aParent.Obj.replaceKey("/Last", aChild);
            aParent.Last = aChild;
        };
        for (const TPdfBookmark& b : aBookmarks) {
            if (!OnPage(b.Place.Page, pages) || b.Level < 1 || size_t(b.Level) >= open.size())
                continue;
            QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(b.TitleUtf8));
            item.replaceKey("/Dest", PdfDest(pages, b.Place));
            int parent = b.Level - 1;
            // Skipped levels are passed over: for levels 1, 3, 2 the 3 finds no open 2 and goes
            // under the 1, then the 2 goes under the 1 as well. The search ends at the root at the
            // latest, as slot 0 stays open.
            while (parent > 0 && !isOpen[size_t(parent)])
                --parent;
            appendChild(open[size_t(parent)], item);
            for (int l = 0; l <= parent; ++l)
                if (isOpen[size_t(l)])
                    ++open[size_t(l)].Count;
            // The empty Last handle marks a node without children, so its first child becomes
            // /First.
            open[size_t(b.Level)] = TNode { item, QPDFObjectHandle(), 0 };
            isOpen[size_t(b.Level)] = true;
            // Deeper nodes belong to an earlier branch now. With levels 1, 2, 1, 3 the last would
            // otherwise land under the old 2 instead of the second 1.
            for (size_t l = size_t(b.Level) + 1; l < open.size(); ++l)
                isOpen[l] = false;
        }
        // Counts: the number of visible descendants (all open).
        std::function<int(QPDFObjectHandle)> count = [&](QPDFObjectHandle aNode) {
            int n = 0;
            // A missing key reads as null, which ends the loop at a leaf or after the last
            // sibling. Recursion goes down one level at a time, so it is at most as deep as the
            // seven levels.
            for (QPDFObjectHandle k = aNode.getKey("/First"); k.isDictionary(); k = k.getKey("/Next"))
                n += 1 + count(k);
            // Leaves get no /Count; a positive one makes the reader show the node unfolded. Levels
            // 1, 2, 3, 2 give the root 4, the 1 gets 3 and the first 2 gets 1.
            if (n > 0)
                aNode.replaceKey("/Count", QPDFObjectHandle::newInteger(n));
            return n;
        };
        count(outlines);
        root.replaceKey("/Outlines", outlines);
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }

    for (const TPdfLink& link : aLinks) {
        // An internal link needs two valid pages, the one it lies on and the one it leads to; web
        // links leave Dest unused.
        if (!OnPage(link.Page, pages) || (link.Internal && !OnPage(link.Dest.Page, pages)))
            continue;
        QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        QPDFObjectHandle rect = QPDFObjectHandle::newArray();
        rect.appendItem(QPDFObjectHandle::newReal(link.Left, 2));
        rect.appendItem(QPDFObjectHandle::newReal(link.Bottom, 2));
        rect.appendItem(QPDFObjectHandle::newReal(link.Right, 2));
        rect.appendItem(QPDFObjectHandle::newReal(link.Top, 2));
        annot.replaceKey("/Rect", rect);
        QPDFObjectHandle border = QPDFObjectHandle::newArray();
        // Three zeros, the last being the line width, keep readers from drawing a frame around the
        // link.
        for (int i = 0; i < 3; ++i)
            border.appendItem(QPDFObjectHandle::newInteger(0));
        annot.replaceKey("/Border", border);
        if (link.Internal)
            annot.replaceKey("/Dest", PdfDest(pages, link.Dest));
        else {
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
            action.replaceKey("/URI", QPDFObjectHandle::newString(link.Uri));
            annot.replaceKey("/A", action);
        }
        QPDFObjectHandle page = pages[size_t(link.Page)];
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            // The array is put into the page before it is filled; the handle still refers to it,
            // so the append below reaches the page.
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(pdf.makeIndirectObject(annot));
    }

    // Written over the file read: it is the export's own temporary file, and
    // no other name is made beside it.
    QPDFWriter w(pdf);
    // qpdf fetches objects from the input file as it needs them, so opening that file for writing
    // before write() has ended would destroy data still to be read.
    w.setOutputMemory();
    w.write();
    const std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
    std::FILE* f = std::fopen(aPath.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(out->getBuffer(), 1, out->getSize(), f) == out->getSize();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors that show only when buffered data is flushed.
    return std::fclose(f) == 0 && written;
}

} // namespace mtpdf
