#pragma once

// The notes editor's content written back into its topic: the notes as RTF
// (at 100 %, whatever the zoom) and their plain text, or no notes when the
// editor holds no text.
//
// Short notes are written at once. Longer ones (over WriteAtOnceCharacters,
// TmtNotesLoader::Tuning()) are written as the document editor writes its
// documents (TmtDocWriteBack): a copy taken in slices on the window's thread,
// the RTF and the plain text made from it on a worker, and stored in the
// topic on the window's thread; the window goes on painting and answering
// meanwhile and the person's input waits until the notes are stored.
//
// Write returns once the notes are stored or the writing failed. Stored: the
// editor is unmodified, unless it was edited after its copy was taken (the
// edit is for the next Write). Failed: the topic keeps what it held, the
// editor stays modified and the caller is given the reason.
//
// The owner keeps the topic in the map while Write runs (it writes before
// the topic leaves, and anything that changes what the editor shows finishes
// the writing first: Finish). GUI thread only.

#include <QObject>
#include <exception>

class TmmTopic;
class TmtDocWriteBack;
class TmtNotesEditor;

class TmtNotesWriteBack : public QObject {
    Q_OBJECT
public:
    // Writes aEditor's content (a child of it).
    explicit TmtNotesWriteBack(TmtNotesEditor* aEditor);
    ~TmtNotesWriteBack() override;

    // Writes the editor into aTopic (see above): true when stored; false
    // with aError when the writing failed (or without one when the editor
    // went away meanwhile).
    bool Write(TmmTopic* aTopic, std::exception_ptr& aError);
    // A write-back is under way (Write has not returned).
    bool IsActive() const;
    // Returns once the write-back under way, if any, is stored or failed.
    void Finish();

private:
    TmtNotesEditor* FEditor;
    TmtDocWriteBack* FSliced;
};
