// The topic picture editor on the real shell: Topic > Draw Image opens the
// picture of the selected topic in the picture program of the settings, here
// a small stand-in script that copies a prepared PNG over the file it is
// given (as a person saving a drawing would) and exits. The drawing goes into
// the topic as one step that Ctrl+Z takes back; a program that exits without
// saving, and Esc while the program still runs (confirmed), change nothing.

#include "BrcShellHost.h"

#include "BrcModalWatch.h"

#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mtBitmap32U.h"
#include "platform/mtIniFileU.h"
#include "shell/picedit/mmTopicImgEditorU.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

using namespace ShellTest;

class TestTopicImgEditor : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // A PNG of aW x aH pixels in one colour.
    QString Png(const QString& aName, int aW, int aH, QColor aColor)
    {
        QImage img(aW, aH, QImage::Format_ARGB32);
        img.fill(aColor);
        const QString path = FDir.filePath(aName);
        img.save(path, "PNG");
        return path;
    }

    // A stand-in picture program: a shell script with aBody ("$1" is the file).
    QString Script(const QString& aName, const QByteArray& aBody)
    {
        const QString path = FDir.filePath(aName);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + aBody + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // The settings name aCommand as the picture program.
    void UseEditor(const QString& aCommand)
    {
        const QString ini = FDir.filePath(QStringLiteral("settings.ini"));
        {
            TmtIniFile f(ini);
            f.WriteString(
                QString::fromLatin1(AppSettingSection), QStringLiteral("TopicImageEditor"), aCommand);
            f.UpdateFile();
        }
        CreateAppSetting(ini);
    }

    // A map "Root" with the child "A" selected; A has a 4 x 4 blue picture
    // shown at 40 x 30 when aWithPicture.
    TmmTopic* MapWithA(TShellHost& h, bool aWithPicture)
    {
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        if (aWithPicture) {
            TmtUpdateScope scope(map);
            auto pic = std::make_unique<TmmTopicImage>();
            QImage blue(4, 4, QImage::Format_ARGB32);
            blue.fill(Qt::blue);
            auto bmp = std::make_unique<TmtBitmap32>();
            bmp->SetImage(blue);
            pic->SetBitmap(std::move(bmp));
            pic->SetWidth(40);
            pic->SetHeight(30);
            a->SetImage(std::move(pic));
        }
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a);
        }
        h.Idle();
        return a;
    }

    // Ctrl+Z on the map, with the window active again after the editor.
    static void UndoKey(TShellHost& h)
    {
        h.Main->activateWindow();
        (void)QTest::qWaitForWindowActive(h.Main);
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
    }

    static QColor Pixel00(const TmmTopic* aTopic)
    {
        return aTopic->HasImage() ? aTopic->GetImage()->Bitmap()->Image().pixelColor(0, 0) : QColor();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void savedDrawingGoesInAsOneUndoStep()
    {
        TShellHost h;
        const QString red = Png(QStringLiteral("red.png"), 6, 5, Qt::red);
        UseEditor(Script(QStringLiteral("draw.sh"), "cp '" + red.toUtf8() + "' \"$1\""));
        TmmTopic* a = MapWithA(h, true);
        QVERIFY(h.Act("actTopicDrawImage")->isEnabled());
        QVERIFY(h.Act("actTopicDrawImage")->isVisible());

        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QCOMPARE(Pixel00(a), QColor(Qt::red));
        QCOMPARE(a->GetImage()->ActualWidth(), 6);
        QCOMPARE(a->GetImage()->ActualHeight(), 5);
        // The picture keeps the size it was shown at.
        QCOMPARE(a->GetImage()->Width(), 40);
        QCOMPARE(a->GetImage()->Height(), 30);

        UndoKey(h);
        QCOMPARE(Pixel00(a), QColor(Qt::blue));
        QCOMPARE(a->GetImage()->ActualWidth(), 4);
    }

    void topicWithoutPictureGetsTheDrawing()
    {
        TShellHost h;
        const QString green = Png(QStringLiteral("green.png"), 200, 100, Qt::green);
        UseEditor(Script(QStringLiteral("draw2.sh"), "cp '" + green.toUtf8() + "' \"$1\""));
        TmmTopic* a = MapWithA(h, false);
        QVERIFY(!a->HasImage());
        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QCOMPARE(Pixel00(a), QColor(Qt::green));
        // A large drawing is shown within the default size (80 x 80).
        QCOMPARE(a->GetImage()->Width(), 80);
        QCOMPARE(a->GetImage()->Height(), 40);
        UndoKey(h);
        QVERIFY(!a->HasImage());
    }

    void programExitingWithoutSavingChangesNothing()
    {
        TShellHost h;
        UseEditor(Script(QStringLiteral("nothing.sh"), "exit 0"));
        TmmTopic* a = MapWithA(h, true);
        const TmmTopicImage* before = a->GetImage();
        const bool undoBefore = h.Act("actEditUndo")->isEnabled();
        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QCOMPARE(a->GetImage(), before);
        QCOMPARE(Pixel00(a), QColor(Qt::blue));
        QCOMPARE(h.Act("actEditUndo")->isEnabled(), undoBefore);
        // Without a picture the topic stays without one.
        TmmTopic* root = h.Map()->GetRootTopic();
        {
            TmtUpdateScope scope(h.Map());
            h.Map()->SelectSingleGlyph(root);
        }
        h.Idle();
        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QVERIFY(!root->HasImage());
    }

    void escWhileTheProgramRunsAsksAndKeepsThePicture()
    {
        TShellHost h;
        const QString red = Png(QStringLiteral("late.png"), 3, 3, Qt::red);
        UseEditor(Script(QStringLiteral("slow.sh"), "sleep 2; cp '" + red.toUtf8() + "' \"$1\" 2>/dev/null"));
        TmmTopic* a = MapWithA(h, true);
        h.Ui.MessageAnswers << mrOk; // "Are you sure that you want to close this dialog?"
        QTimer poll;
        QString shot;
        QString status;
        BrcTest::WhenShown<TfrmTopicImgEditor>(
            poll, [] { return qobject_cast<TfrmTopicImgEditor*>(QApplication::activeModalWidget()); },
            [&](TfrmTopicImgEditor* w) {
                shot = BrcTest::ShotPath(QStringLiteral("topic_image_editor.png"));
                w->grab().save(shot);
                status = w->lblStatus()->text();
                QTest::keyClick(w, Qt::Key_Escape);
            });
        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QVERIFY(!shot.isEmpty());
        QCOMPARE(status, QStringLiteral("Waiting for the picture program..."));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("still running")));
        QCOMPARE(Pixel00(a), QColor(Qt::blue));
        // What the program saves after the window closed does not arrive either.
        QTest::qWait(2500);
        QCOMPARE(Pixel00(a), QColor(Qt::blue));
    }

    void programThatCannotStartIsReported()
    {
        TShellHost h;
        UseEditor(FDir.filePath(QStringLiteral("no-such-program")));
        TmmTopic* a = MapWithA(h, true);
        h.Act("actTopicDrawImage")->trigger();
        h.Idle();
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("could not be started")));
        QCOMPARE(Pixel00(a), QColor(Qt::blue));
    }
};

BRC_TEST_MAIN_WIDGETS(TestTopicImgEditor)
#include "tst_TopicImgEditor.moc"
