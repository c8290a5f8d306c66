// The canvas caption editor on a caption of pages, in the running program:
// F2 opens it at once, laying out only the lines it shows (the whole caption
// is in it all the same); what is typed anywhere in it goes into the topic
// and the saved file with every other character as it was; the editor stays
// inside the view with the caret in sight. A caption with a width of its own
// keeps wrapping at that width while the person types.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "storage/mmXmlStorerU.h"
#include "view/canvas/mtCaptionEditor.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

using namespace ShellTest;

namespace {

constexpr int LongLines = 2000;

// Line n (1-based) of the long caption: "Line 0001 of a caption that runs on
// for pages".
QString LongLine(int aNumber)
{
    return QStringLiteral("Line %1 of a caption that runs on for pages")
        .arg(aNumber, 4, 10, QLatin1Char('0'));
}

// The long caption's lines from aFirst to aLast, joined by line breaks.
QString LongText(int aFirst, int aLast)
{
    QStringList lines;
    for (int n = aFirst; n <= aLast; ++n)
        lines << LongLine(n);
    return lines.join(u'\n');
}

// The caption of aTopic, its lines joined by line breaks.
QString Whole(const TmmTopic* aTopic) { return aTopic->GetText().join(u'\n'); }

// Where two long texts first differ, for a failure message that fits a line.
QString FirstDifference(const QString& aGot, const QString& aWanted)
{
    qsizetype i = 0;
    while (i < aGot.size() && i < aWanted.size() && aGot.at(i) == aWanted.at(i))
        ++i;
    return QStringLiteral("%1 and %2 characters, differing at %3: \"%4\" instead of \"%5\"")
        .arg(aGot.size())
        .arg(aWanted.size())
        .arg(i)
        .arg(aGot.mid(i, 30), aWanted.mid(i, 30));
}

// The blocks (lines between line breaks) of aDoc that have been laid out.
int LaidOutBlocks(const QTextDocument* aDoc)
{
    int n = 0;
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next())
        if (b.layout() && b.layout()->lineCount() > 0)
            ++n;
    return n;
}

// The map saved in aFile, as the program reads it.
std::unique_ptr<TMindMap> SavedMap(const QString& aFile)
{
    TmmXmlStorer storer;
    storer.SetShowAlerts(false);
    return storer.LoadFromFile(aFile, QString());
}

// A new map whose one main topic "Long" holds aText, selected, the canvas focused.
TmmTopic* MapWithCaption(TShellHost& aHost, const QString& aText, float aCustomWidth = -1)
{
    TMindMap* map = aHost.NewMapWith(QStringLiteral("Root"), { QStringLiteral("Long") });
    TmmTopic* topic = TopicNamed(map->GetRootTopic(), QStringLiteral("Long"));
    if (!topic)
        return nullptr;
    {
        TmtUpdateScope scope(map);
        topic->SetShapeText(aText);
        if (aCustomWidth > 0)
            topic->SetCustomTextWidth(aCustomWidth);
        map->SelectSingleGlyph(topic);
    }
    aHost.Canvas()->setFocus();
    TShellHost::Idle();
    return topic;
}

// F2 on the canvas; the caption editor that has the focus then, drawn once.
TmtCaptionEditor* OpenEditor(TShellHost& aHost)
{
    aHost.Key(Qt::Key_F2);
    auto* editor = qobject_cast<TmtCaptionEditor*>(QApplication::focusWidget());
    if (editor)
        (void)editor->grab();
    return editor;
}

// The caret lies inside the canvas's viewport, where the person sees it.
bool CaretInSight(TShellHost& aHost, TmtCaptionEditor* aEditor)
{
    QWidget* viewport = aHost.View()->sbClient()->viewport();
    const QRect caret = aEditor->cursorRect();
    const QRect onViewport(aEditor->viewport()->mapTo(viewport, caret.topLeft()),
        aEditor->viewport()->mapTo(viewport, caret.bottomRight()));
    return aEditor->viewport()->rect().contains(caret) && viewport->rect().contains(onViewport);
}

} // namespace

class TestCaptionEditorLong : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // F2 on a caption of 2,000 lines: the editor holds every character but
    // has laid out (measured into lines) no more than a view can show.
    void opensWithoutLayingOutTheWholeCaption_data()
    {
        QTest::addColumn<float>("customWidth"); // inches; -1: none
        QTest::newRow("lines as written") << -1.0f;
        QTest::newRow("wrapped at a width of its own") << 2.0f;
    }
    void opensWithoutLayingOutTheWholeCaption()
    {
        QFETCH(float, customWidth);
        TShellHost h;
        TmmTopic* topic = MapWithCaption(h, LongText(1, LongLines), customWidth);
        QVERIFY(topic);
        TmtCaptionEditor* editor = OpenEditor(h);
        QVERIFY(editor);
        QVERIFY(h.View()->GetIsEditingText());
        QCOMPARE(editor->document()->blockCount(), LongLines);
        const QString inEditor = editor->toPlainText();
        QVERIFY2(inEditor == LongText(1, LongLines),
            qPrintable(FirstDifference(inEditor, LongText(1, LongLines))));
        const int laidOut = LaidOutBlocks(editor->document());
        QVERIFY2(laidOut <= 100,
            qPrintable(QStringLiteral("%1 of %2 lines laid out").arg(laidOut).arg(LongLines)));
        QVERIFY(CaretInSight(h, editor));
        h.Key(Qt::Key_Escape);
        QVERIFY(!h.View()->GetIsEditingText());
        QCOMPARE(Whole(topic), LongText(1, LongLines));
    }

    // Keys typed at the end, at the start or in the lines between reach the
    // topic on Enter and the saved file on Ctrl+S, the rest of the caption
    // exactly as it was (a no-break space too); Esc keeps the caption.
    void typedTextKeepsTheWholeCaption_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys"); // ">" Ctrl+End, "<" Ctrl+Home, "v" next line, "|" Shift+Enter
        QTest::addColumn<bool>("save"); // Enter (and Ctrl+S), else Esc
        QTest::addColumn<QString>("caption");
        const QString pages = LongText(1, LongLines);
        QTest::newRow("at the end") << pages << u">. The end"_qs << true << pages + u". The end"_qs;
        QTest::newRow("at the start") << pages << u"<Pages: "_qs << true << u"Pages: "_qs + pages;
        QTest::newRow("a line broken in the third line")
            << pages << u"<vvLine 0003|Next "_qs << true
            << LongText(1, 2) + u"\nLine 0003\nNext Line 0003 of a caption that runs on for pages\n"_qs
                + LongText(4, LongLines);
        QTest::newRow("typed, then Esc") << pages << u">More"_qs << false << pages;
        // A no-break space holds "10 km" together on the map; typing
        // elsewhere leaves it one.
        QTest::newRow("a no-break space kept") << u"Walk 10\u00A0km\nby the river"_qs << u">side"_qs << true
                                               << u"Walk 10\u00A0km\nby the riverside"_qs;
    }
    void typedTextKeepsTheWholeCaption()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(bool, save);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.vbrk"));
        TShellHost h;
        TmmTopic* topic = MapWithCaption(h, before);
        QVERIFY(topic);
        TMindMap* map = h.Map();
        QVERIFY(AppDocs().SaveToFile(map, file, false));

        TmtCaptionEditor* editor = OpenEditor(h);
        QVERIFY(editor);
        for (const QChar c : keys) {
            if (c == u'>')
                h.Key(Qt::Key_End, Qt::ControlModifier);
            else if (c == u'<')
                h.Key(Qt::Key_Home, Qt::ControlModifier);
            else if (c == u'v') {
                // Down until the caret stands on the caption's next line,
                // however often the editor wraps the line it leaves.
                const int line = editor->textCursor().blockNumber();
                for (int i = 0; i < 20 && editor->textCursor().blockNumber() == line; ++i)
                    h.Key(Qt::Key_Down);
            } else if (c == u'|')
                h.Key(Qt::Key_Return, Qt::ShiftModifier);
            else
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
        TShellHost::Idle();
        QVERIFY(h.View()->GetIsEditingText());
        (void)editor->grab();
        QVERIFY(CaretInSight(h, editor));
        h.Key(save ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!h.View()->GetIsEditingText());
        QVERIFY2(Whole(topic) == caption, qPrintable(FirstDifference(Whole(topic), caption)));
        if (!save)
            return;
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(map->GetStatus(), dsUnmodified);
        std::unique_ptr<TMindMap> back = SavedMap(file);
        QVERIFY(back);
        const TmmTopic* kept = back->GetRootTopic()->GetFirstChild();
        QVERIFY(kept);
        QVERIFY2(Whole(kept) == caption, qPrintable(FirstDifference(Whole(kept), caption)));
    }

    // A caption with a width of its own wraps in the editor as on the map:
    // typing makes the editor taller, never wider.
    void wrappedCaptionKeepsItsWidth()
    {
        TShellHost h;
        TmmTopic* topic = MapWithCaption(h, QStringLiteral("Plan the week"), 1.0f);
        QVERIFY(topic);
        TmtCaptionEditor* editor = OpenEditor(h);
        QVERIFY(editor);
        const QRect opened = editor->geometry();
        h.Key(Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral(" with the team and the budget for the spring"));
        TShellHost::Idle();
        QCOMPARE(editor->geometry().width(), opened.width());
        QVERIFY(editor->geometry().height() > opened.height());
        QVERIFY(CaretInSight(h, editor));
        h.Key(Qt::Key_Return);
        QCOMPARE(Whole(topic), u"Plan the week with the team and the budget for the spring"_qs);
    }
};

BRC_TEST_MAIN_WIDGETS(TestCaptionEditorLong)
#include "tst_captionEditorLong.moc"
