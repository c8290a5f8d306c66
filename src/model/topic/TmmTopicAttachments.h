#pragma once

// A topic's attachments: files kept inside the map, and the temporary copies
// through which one is opened in another program.
//
// The part lives inside its topic (TmmTopic::Attachments()) and is neither
// copied nor moved on its own. The list owns its attachments.

#include <QString>
#include <memory>

class TmmAttachList;
class TmmAttachment;
class TmmTopic;

class TmmTopicAttachments {
public:
    explicit TmmTopicAttachments(TmmTopic& aTopic);
    ~TmmTopicAttachments();
    TmmTopicAttachments(const TmmTopicAttachments&) = delete;
    TmmTopicAttachments& operator=(const TmmTopicAttachments&) = delete;

    bool HasAttachList() const { return FAttachList != nullptr; }
    TmmAttachList* GetAttachList() const { return FAttachList.get(); }
    void SetAttachList(std::unique_ptr<TmmAttachList> aValue);
    bool HasAttachments() const;
    // Takes anAttach over; refreshes the indicators unless loading; reports. True.
    bool AddAttachment(TmmAttachment* anAttach);
    // Attaches the file at aFullPath named aFileNameNoFolder (the file's own
    // name when empty) when the attachment check accepts it; else False.
    bool AddAttachment(const QString& aFileNameNoFolder, const QString& aFullPath);
    // Removes and frees anAttachment; False when it is not the topic's.
    bool RemoveAttachment(TmmAttachment* anAttachment);
    // Writes attachment AttachIdx to a new private temporary folder (owner-only
    // access) under a safe base name of its FileName, and records the file
    // and its time in the attachment. False when the index is invalid, the
    // attachment is already open, or the file could not be written (nothing is
    // left behind then).
    bool SaveAttachmentToTempFile(int AttachIdx);
    // SaveAttachmentToTempFile, then hands the copy to the desktop (ShellOpen:
    // programs and scripts open only after the user confirmed). True when it
    // was opened; otherwise the open state is reset and the copy removed.
    bool OpenAttachmentInShell(int AttachIdx);
    // Takes back an attachment edited in another program: when its temporary
    // file changed and is not locked, reloads the bytes (non-visual report) and
    // removes the file and its private folder. The open state is reset in
    // every case. False for an invalid index.
    bool LoadAttachmentFromTempFile(int AttachIdx);
    // The attachment names separated by CR LF, at most aMax + 1 of them.
    QString GetAttachmentsNameLines(int aMax) const;
    // A name safe to join to a folder: the last part of aName (after any "/"
    // or "\"), characters a file name may not hold replaced by "_", cut to the
    // length a name may have; "attachment" for an empty name, "." or "..".
    static QString SafeAttachmentBaseName(const QString& aName);
    // Removes a temporary copy written by SaveAttachmentToTempFile and its
    // private folder; a file outside such a folder is left alone.
    static void RemoveAttachmentTempCopy(const QString& aTempFileName);

private:
    friend class TmmTopic;

    // The topic this part belongs to (it holds the part).
    TmmTopic& FTopic;
    std::unique_ptr<TmmAttachList> FAttachList;
};
