#pragma once

// TmtDocSnapshot: a copy of a live document taken on the window's thread in
// pieces, so that the window answers between them (the document editor's
// write-back writes the copy on a worker). A piece is a run of whole
// top-level paragraphs and tables, cut only where one paragraph ends and
// another begins; each goes to the end of the copy through Qt's own copy of
// a document fragment. An edit of what is copied already starts the copy
// afresh; an edit further on is taken by the pieces still to come. The
// copy, once whole, is the document as Qt's clone() would make it (a list
// the pieces cut made whole again), as far as the stored form reads it:
// text, formats, lists, tables, the root frame's format, the default font
// and the pictures.
//
// HasUnstorable() tells, without changing the document, whether it holds
// characters the stored form leaves out (and TmmDocXml::RemoveUnstorable
// would take out); a worker may ask it of a copy only it reads.
//
// GUI thread only (but HasUnstorable).

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

class QTextList;

class TmtDocSnapshot {
public:
    // Copies aSource into aCopy (empty, not owned, kept by the caller).
    TmtDocSnapshot(QTextDocument* aSource, QTextDocument* aCopy);
    ~TmtDocSnapshot();
    TmtDocSnapshot(const TmtDocSnapshot&) = delete;
    TmtDocSnapshot& operator=(const TmtDocSnapshot&) = delete;

    // Copies pieces of about aPieceCharacters until aBudgetMs has passed (at
    // least one piece; 0: one piece); true once the copy is whole (also
    // when the source went away: IsWhole() then says false).
    bool CopyOn(int aPieceCharacters, int aBudgetMs);
    bool IsDone() const { return FDone; }
    bool IsWhole() const { return FDone && FSource; }
    // How often the copy started afresh after an edit of its copied part.
    int Restarts() const { return FRestarts; }

    static bool HasUnstorable(const QTextDocument* aDoc);

private:
    void SourceChanged(int aFrom);
    // The end (exclusive) of the next piece, from FCopied on.
    int PieceEnd(int aPieceCharacters) const;
    void CopyPiece(int aEnd);
    // Qt's copy of a piece makes lists of its own: the paragraphs of a list
    // the copy has already (one begun in an earlier piece) join that one.
    void JoinLists(QTextBlock aSource, QTextBlock aCopy, int aEnd);
    void Finish();

    QPointer<QTextDocument> FSource;
    QTextDocument* FCopy;
    QMetaObject::Connection FWatch;
    // The lists of the source in the copy.
    QHash<const QTextList*, QTextList*> FLists;
    // The source's positions before FCopied are in the copy.
    int FCopied = 0;
    bool FDone = false;
    int FRestarts = 0;
};
