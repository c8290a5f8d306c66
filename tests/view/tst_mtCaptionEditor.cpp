// The canvas caption editor while a caption is typed: it wraps a caption
// longer than the automatic wrap count where the canvas wraps it once the
// caption is stored (the same width, the same line breaks), stays inside the
// view, and the stored caption is the one typed. Real key events on the map
// view.

#include "ViewTestHost.h"

#include "model/settings/AppSettingU.h"
#include "painter/mmPainterU.h"
#include "view/canvas/mtCaptionEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextLayout>

using ViewTest::THost;

namespace {

const QString kSentence = QStringLiteral("A clear way to contact us by phone, by e-mail and by the form that "
                                         "stands on every page of the new site");

// The lines the editor shows, as they break.
QStringList EditorLines(TmtCaptionEditor* aEditor)
{
    QStringList lines;
    QTextDocument* doc = aEditor->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);
        const QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i)
            lines << b.text().mid(tl->lineAt(i).textStart(), tl->lineAt(i).textLength());
    }
    return lines;
}

// The lines drawText breaks aText into at aWidth pixels in the font the
// canvas draws aTopic's caption in at aZoom (its size truncated after the
// zoom), on the screen.
QStringList DrawnLines(
    const QString& aText, TmmTopic* aTopic, float aZoom, int aWidth, QWidget* aScreenWidget)
{
    QFont font = aTopic->GetFont()->ToQFont();
    font.setPointSize(int(float(aTopic->GetFont()->GetSize()) * aZoom));
    QTextLayout layout(aText, QFont(font, aScreenWidget));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(aWidth);
        lines << aText.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// The width the canvas wraps aTopic's caption at: its text rectangle at the
// zoom, widened as the text layer widens it (5 pixels at 100 %, else 12
// pixels times the zoom, truncated).
int CanvasWrapWidth(TmmTopic* aTopic, float aZoom)
{
    const int dpi = TmtHelperGeo::PixPerInchX();
    const TRect r = aTopic->GetTextRect(dpi, dpi, aZoom);
    return r.Right - r.Left + (aZoom == 1.0f ? 5 : int(12 * aZoom));
}

} // namespace

class TestMtCaptionEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { GetAppSetting().AutoWordWrapCharCount = 28; }

    // Typed after F2 and Ctrl+A, or onto the selected topic, at several
    // zooms: the editor wraps while the caption is typed, inside the view,
    // and its lines are those the canvas draws once Enter stores it.
    void longCaptionWrapsWhereTheCanvasWraps_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<bool>("typedOnto");
        QTest::newRow("F2, 100 %") << 1.0f << false;
        QTest::newRow("typed onto the topic, 100 %") << 1.0f << true;
        QTest::newRow("F2, 150 %") << 1.5f << false;
        QTest::newRow("typed onto the topic, 80 %") << 0.8f << true;
    }
    void longCaptionWrapsWhereTheCanvasWraps()
    {
        QFETCH(float, zoom);
        QFETCH(bool, typedOnto);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        host->View->SetZoomRate(zoom);
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        ViewTest::Select(*host, r1);
        host->Canvas()->setFocus();
        if (typedOnto) {
            QTest::keyClicks(host->Canvas(), kSentence.left(1));
        } else {
            host->View->EditSelectedTopicCaption(QString(), false, false);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        }
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(host->View->GetIsEditingText());
        QCOMPARE(QApplication::focusWidget(), ed);
        QTest::keyClicks(ed, typedOnto ? kSentence.mid(1) : kSentence);

        QVERIFY(ed->Wraps());
        QVERIFY(host->Viewport()->rect().contains(ed->geometry()));
        const QStringList editorLines = EditorLines(ed);
        QVERIFY2(editorLines.size() >= 3, qPrintable(editorLines.join(u'|')));
        // Every line shows whole: the editor is as high as its lines.
        QVERIFY(ed->document()->size().height() <= ed->viewport()->height());
        const int editorWidth = ed->viewport()->width() - ed->MarginsWidth();

        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host->Canvas()));
        QCOMPARE(ViewTest::Caption(r1), kSentence);
        QVERIFY(r1->IsCustomTextWidth());
        const int canvasWidth = CanvasWrapWidth(r1, zoom);
        QVERIFY2(qAbs(editorWidth - canvasWidth) <= 1,
            qPrintable(QStringLiteral("%1 against %2").arg(editorWidth).arg(canvasWidth)));
        QCOMPARE(editorLines, DrawnLines(kSentence, r1, zoom, canvasWidth, host->Viewport()));
    }

    // A caption of a width of its own opens wrapped at the width the canvas
    // wraps it at, with the same lines.
    void captionOfItsOwnWidthOpensWrappedAsDrawn()
    {
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r2 = ViewTest::T(*host, "R2");
        {
            TmtUpdateScope scope(host->Map.get());
            r2->SetShapeText(kSentence);
            r2->SetCustomTextWidth(1.3f);
            r2->CalcSize(true, true);
        }
        ViewTest::ArrangeAll(*host->Map);
        ViewTest::Select(*host, r2);
        host->View->EditSelectedTopicCaption(QString(), false, false);
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(ed->Wraps());
        const int canvasWidth = CanvasWrapWidth(r2, 1.0f);
        QCOMPARE(ed->viewport()->width() - ed->MarginsWidth(), canvasWidth);
        QCOMPARE(EditorLines(ed), DrawnLines(kSentence, r2, 1.0f, canvasWidth, host->Viewport()));
        QTest::keyClick(ed, Qt::Key_Escape);
        QCOMPARE(ViewTest::Caption(r2), kSentence);
    }

    // A caption cut back within the wrap count while it is typed shows on one
    // line again, as the canvas shows it once stored.
    void captionCutBackWithinTheCountUnwraps()
    {
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        ViewTest::Select(*host, r1);
        host->View->EditSelectedTopicCaption(QString(), false, false);
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QTest::keyClicks(ed, kSentence);
        QVERIFY(ed->Wraps());
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ed, QStringLiteral("A clear way"));
        QVERIFY(!ed->Wraps());
        QVERIFY(ed->ShowsOneLine());
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ViewTest::Caption(r1), QStringLiteral("A clear way"));
        QVERIFY(!r1->IsCustomTextWidth());
    }

    // A caption within the wrap count stays on one line and grows the editor
    // as it is typed.
    void shortCaptionStaysOnOneLine()
    {
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r3 = ViewTest::T(*host, "R3");
        ViewTest::Select(*host, r3);
        host->Canvas()->setFocus();
        QTest::keyClicks(host->Canvas(), QStringLiteral("A"));
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        const int before = ed->width();
        QTest::keyClicks(ed, QStringLiteral(" short caption here"));
        QVERIFY(!ed->Wraps());
        QVERIFY(ed->ShowsOneLine());
        QVERIFY(ed->width() > before);
        QVERIFY(ed->document()->idealWidth() <= ed->viewport()->width());
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ViewTest::Caption(r3), QStringLiteral("A short caption here"));
        QVERIFY(!r3->IsCustomTextWidth());
    }
};

BRC_TEST_MAIN_WIDGETS(TestMtCaptionEditor)

#include "tst_mtCaptionEditor.moc"
