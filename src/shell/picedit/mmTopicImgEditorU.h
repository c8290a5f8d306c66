#pragma once

// TfrmTopicImgEditor ("Edit Topic Image"): lets the person draw or retouch a
// topic's picture in an outside picture program. The picture is written as a
// PNG into a private temporary folder (only this user may read it) and
// opened in the program named by the setting "TopicImageEditor" (section
// "TmmAppSetting" of settings.ini: a program and its arguments, "%f" for the
// file, which is otherwise added at the end; never run through a shell), or,
// when the setting is empty, in the desktop's program for PNG files.
//
// While the program is open this window waits and watches the file. The
// picture saved last goes into the topic, as one step that Undo takes back,
// when the person presses Done or when the started program ends; Cancel, and a
// program that ends without saving, leave the topic as it was. A topic without
// a picture starts from a white one of the default display size, which stays
// only when the person saves a drawing. Closing the window while the started
// program still runs asks first. The temporary folder goes with the window.
//
// GUI thread only.

#include "view/base/BaseDlgForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <memory>

class QLabel;
class QProcess;
class QTemporaryDir;
class QTimer;
class TmmTopic;

class TfrmTopicImgEditor : public TfrmBaseDlg {
    Q_OBJECT
public:
    TfrmTopicImgEditor(QWidget* aParent, TmmTopic* aTopic);
    ~TfrmTopicImgEditor() override;

    // Opens the picture of aTopic (the one topic selected on the map view) in
    // the picture program and waits; True when a drawing went into the topic.
    static bool EditImage(QWidget* aParent, TmmTopic* aTopic);

    // The setting's command line ("" for the desktop's PNG program).
    static QString EditorCommand();
    // The temporary PNG (empty before the window starts the program).
    QString TempFileName() const { return FTempFile; }
    bool Taken() const { return FTaken; }
    QLabel* lblHint() const { return FLblHint; }
    QLabel* lblStatus() const { return FLblStatus; }

    // Writes the file and starts the program; False (with the reason in
    // ErrorText) when either fails.
    bool StartEditing();
    const QString& ErrorText() const { return FError; }

protected:
    void done(int aResult) override;

private:
    void CheckFile();
    bool FileChanged() const;
    // Puts the saved picture into the topic (one undoable step).
    void TakeDrawing();
    bool EditorRunning() const;

    TmmTopic* FTopic;
    QLabel* FLblHint;
    QLabel* FLblStatus;
    QTimer* FTimer;
    QPointer<QProcess> FProcess;
    std::unique_ptr<QTemporaryDir> FTempDir;
    QString FTempFile;
    QByteArray FWritten;
    QDateTime FLastSeen;
    qint64 FLastSize = -1;
    QString FError;
    bool FTaken = false;
    bool FFinishing = false;
};
