// The canvas caption editor while a caption is typed: it wraps a caption
// longer than the automatic wrap count where the canvas wraps it once the
// caption is stored (the same width, the same line breaks), stays inside the
// view, and the stored caption is the one typed. Real key events on the map
// view.

#include "ViewTestHost.h"

#include "kz/mtUiServices.h"
#include "model/settings/AppSettingU.h"
#include "painter/mmPainterU.h"
#include "view/canvas/mtCaptionEditor.h"
#include "view/canvas/mtMapCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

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

// 3,000 lines as a person pastes them from a log: "Line N" after a few
// blanks, then a word of 0 to 40 letters, so that some lines wrap.
QString TallCaption()
{
    QStringList lines;
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
    for (int i = 0; i < 3000; ++i)
        lines << QString(i % 4, u' ') + QStringLiteral("Line %1 ").arg(i) + letters.left((i * 7) % 41);
    return lines.join(u'\n');
}

// The tallest band of pixel rows, within aRect of aImage, in which no pixel
// is darker than the topic's light fill (no ink of the text).
int TallestBlankBand(const QImage& aImage, const QRect& aRect)
{
    int tallest = 0;
    int band = 0;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y) {
        bool ink = false;
        for (int x = aRect.left(); x <= aRect.right() && !ink; ++x)
            ink = qGray(aImage.pixel(x, y)) < 128;
        band = ink ? 0 : band + 1;
        tallest = std::max(tallest, band);
    }
    return tallest;
}

// Counts the queued calls and layout requests that reach the widgets of one
// window: a window at rest receives none of them. Past a thousand they post
// one another again without end: they are dropped, so that the test ends.
class TPostedEventCounter : public QObject {
public:
    explicit TPostedEventCounter(QWidget* aWindow)
        : FWindow(aWindow)
    {
        qApp->installEventFilter(this);
    }
    ~TPostedEventCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;
    bool Runaway = false;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        const QEvent::Type t = aEvent->type();
        if (t == QEvent::MetaCall || t == QEvent::LayoutRequest)
            if (auto* w = qobject_cast<QWidget*>(aWatched); w && (w == FWindow || FWindow->isAncestorOf(w)))
                if (++Count > 1000)
                    return Runaway = true;
        return false;
    }

private:
    QWidget* FWindow;
};

// Whether the window comes to rest: after a few turns of the event loop, a
// further hundred turns deliver it at most a couple of queued calls or
// layout requests.
bool Settles(QWidget* aWindow)
{
    TPostedEventCounter counter(aWindow);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    counter.Count = 0;
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    return !counter.Runaway && counter.Count <= 2;
}

// What an input method sends for a dead key: the accent shown under the
// caret, not yet typed (aPreedit), and what it types (aCommit).
void SendInputMethod(QWidget* aTo, const QString& aPreedit, const QString& aCommit)
{
    QList<QInputMethodEvent::Attribute> attributes;
    if (!aPreedit.isEmpty())
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(aPreedit.size()), 1);
    QInputMethodEvent event(aPreedit, attributes);
    event.setCommitString(aCommit);
    QApplication::sendEvent(aTo, &event);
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

    // A caption of 3,000 lines pasted into the editor and stored is drawn
    // wherever the canvas shows it: moved by the scroll bar from its top to
    // its end and back by the wheel, at several zooms, every part of its
    // text inside the view holds ink, with no gap taller than two lines.
    void tallPastedCaptionIsDrawnWhereverItIsScrolled_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::newRow("100 %") << 1.0f;
        QTest::newRow("75 %") << 0.75f;
        QTest::newRow("150 %") << 1.5f;
    }
    void tallPastedCaptionIsDrawnWhereverItIsScrolled()
    {
        QFETCH(float, zoom);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        host->View->SetZoomRate(zoom);
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        ViewTest::Select(*host, r1);
        host->Canvas()->setFocus();
        host->View->EditSelectedTopicCaption(QString(), false, false); // F2
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(host->View->GetIsEditingText());
        const QString text = TallCaption();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(ViewTest::Caption(r1), text);
        QApplication::processEvents();

        QScrollBar* bar = host->Canvas()->verticalScrollBar();
        const int dpi = TmtHelperGeo::PixPerInchX();
        const TRect tr = r1->GetTextRect(dpi, dpi, zoom);
        // Where drawText puts the whole caption: wrapped at the canvas's
        // width, centred on the text rectangle (2 pixels taller at 100 %).
        QFont font;
        QVERIFY(TMMPainter::ZoomedFont(r1->GetFont(), zoom, font));
        const QFontMetrics fm(QFont(font, host->Viewport()));
        const int lineHeight = fm.height();
        const int textHeight
            = fm.boundingRect(QRect(0, 0, CanvasWrapWidth(r1, zoom), 1 << 30), Qt::TextWordWrap, text)
                  .height();
        const int rectHeight = tr.Bottom - tr.Top + int(2 * zoom);
        const int textTop = tr.Top + (rectHeight - textHeight) / 2;
        QVERIFY2(textHeight > 40 * host->Viewport()->height(), qPrintable(QString::number(textHeight)));
        // The rows of the text the view shows, cut two lines short at both
        // of its ends.
        const auto check = [&](const QString& aWhere) {
            host->Viewport()->repaint();
            const QImage shown = host->Viewport()->grab().toImage();
            const QPoint topLeft = host->Canvas()->PageToViewport(QPoint(tr.Left, textTop + 2 * lineHeight));
            const QPoint bottomRight
                = host->Canvas()->PageToViewport(QPoint(tr.Right, textTop + textHeight - 2 * lineHeight));
            const QRect area = QRect(topLeft, bottomRight) & shown.rect();
            if (area.height() < 4 * lineHeight)
                return;
            const int blank = TallestBlankBand(shown, area);
            if (blank > 2 * lineHeight) {
                shown.save(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("tall_caption_%1.png").arg(int(zoom * 100))));
                QFAIL(qPrintable(QStringLiteral("%1 (scroll bar at %2 of %3): %4 blank rows")
                                     .arg(aWhere)
                                     .arg(bar->value())
                                     .arg(bar->maximum())
                                     .arg(blank)));
            }
        };
        const int barAtTop = bar->value() + host->Canvas()->PageToViewport(QPoint(tr.Left, textTop)).y();
        const int barAtEnd = barAtTop + textHeight - host->Viewport()->height();
        // The scroll bar dragged down in steps, from the text's top to its end.
        for (int v = barAtTop; v < barAtEnd; v += (barAtEnd - barAtTop) / 23) {
            bar->setValue(v);
            check(QStringLiteral("dragged down"));
        }
        bar->setValue(std::min(barAtEnd, bar->maximum()));
        check(QStringLiteral("at the end"));
        // The wheel turned up from the end, a few notches at a time.
        for (int turn = 0; turn < 12; ++turn) {
            const QPoint at = host->Viewport()->rect().center();
            QWheelEvent wheel(at, host->Viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(host->Viewport(), &wheel);
            check(QStringLiteral("wheel up"));
        }
        // Near the top again.
        bar->setValue(barAtTop + 3 * host->Viewport()->height());
        check(QStringLiteral("near the top"));
    }

    // Dead keys typed into the editor (F2, grave, dead acute, a, w, o,
    // Return), or onto the selected topic without F2 (its input method's text
    // opens the editor, empty), on captions and views of several widths,
    // around the width at which the editor wraps: after every key the window
    // comes to rest, and the caption stored is the one typed. The input
    // method's events go where the application sends them: to the focus.
    void deadKeysLeaveTheWindowAtRest_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("ontoTopic");
        const QString nearWrap = kSentence.left(27);
        for (const int width : { 260, 420, 900 }) {
            QTest::addRow("%d px, short caption", width) << width << QStringLiteral("Plan") << false;
            QTest::addRow("%d px, caption at the wrap count", width) << width << nearWrap << false;
            QTest::addRow("%d px, wrapped caption", width) << width << kSentence << false;
            QTest::addRow("%d px, typed onto a wrapped caption", width) << width << kSentence << true;
        }
    }
    void deadKeysLeaveTheWindowAtRest()
    {
        QFETCH(int, viewWidth);
        QFETCH(QString, caption);
        QFETCH(bool, ontoTopic);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(viewWidth, 400));
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        {
            TmtUpdateScope scope(host->Map.get());
            r1->SetShapeText(caption);
        }
        ViewTest::Select(*host, r1);
        host->View->EnsureLastSelectedTopicVisible(false);
        host->Canvas()->setFocus();
        if (!ontoTopic) {
            host->View->EditSelectedTopicCaption(QString(), false, false); // F2
            QVERIFY(host->View->GetIsEditingText());
            QTest::keyClick(host->View->CaptionEditor(), Qt::Key_End, Qt::ControlModifier);
        }
        QVERIFY(Settles(host->Window));
        const struct {
            QString Preedit;
            QString Commit;
        } steps[] = {
            { u"`"_qs, QString() }, // grave
            { u"\u00B4"_qs, u"`"_qs }, // dead acute: the grave alone is typed
            { QString(), u"\u00E1"_qs }, // a
            { QString(), u"w"_qs },
            { QString(), u"o"_qs },
        };
        for (const auto& step : steps) {
            SendInputMethod(QApplication::focusWidget(), step.Preedit, step.Commit);
            QVERIFY2(Settles(host->Window), qPrintable(step.Preedit + u'|' + step.Commit));
        }
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(host->View->GetIsEditingText());
        QCOMPARE(QApplication::focusWidget(), ed);
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(Settles(host->Window));
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(ViewTest::Caption(r1), (ontoTopic ? QString() : caption) + u"`\u00E1wo"_qs);
    }

    // A page a scroll bar's width narrower than the view and less than a
    // scroll bar's height lower (or the other way round), as a caption typed
    // may leave it: the scroll bars settle, and the window comes to rest.
    void pageAtTheScrollBarsEdgeLeavesTheWindowAtRest()
    {
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmtMapCanvas* canvas = host->Canvas();
        const QSize page = host->View->PageSizePx();
        const int barW = canvas->verticalScrollBar()->sizeHint().width();
        const int barH = canvas->horizontalScrollBar()->sizeHint().height();
        const QSize chrome = host->Window->size() - canvas->size();
        QVERIFY(Settles(host->Window));
        const QList<QSize> beyondPage = {
            { barW, 1 },
            { barW, barH / 2 },
            { barW, barH - 1 },
            { 1, barH },
            { barW / 2, barH },
            { barW - 1, barH },
        };
        for (const QSize& beyond : beyondPage) {
            host->Window->resize(page + beyond + chrome);
            QCOMPARE(canvas->size(), page + beyond);
            QVERIFY2(Settles(host->Window),
                qPrintable(QStringLiteral("view %1 x %2 over a page of %3 x %4")
                               .arg(canvas->width())
                               .arg(canvas->height())
                               .arg(page.width())
                               .arg(page.height())));
        }
    }

    // What comes into the editor stops at 100,000 characters: a key or a line
    // break that would go beyond is not taken, and the first refusal of an
    // edit says so; of an input method's text or a paste, what fits is
    // taken, and a cut paste says the rest was not; what fits is stored whole.
    void textComingInStopsAtTheLimit()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        // 5,000 lines of 19 characters, the last one short of its "s": 99,998.
        const QString caption = QStringList(5000, u"Nineteen characters"_qs).join(u'\n').chopped(1);
        {
            TmtUpdateScope scope(host->Map.get());
            r1->SetShapeText(caption);
        }
        ViewTest::Select(*host, r1);
        host->Canvas()->setFocus();
        host->View->EditSelectedTopicCaption(QString(), false, false); // F2
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(host->View->GetIsEditingText());
        QCOMPARE(QApplication::focusWidget(), ed);
        const QString notice = u"A caption edited on the map holds at most 100000 characters, and 40000 in a "
                               "line: what would go beyond was not taken."_qs;
        QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(ed, QStringLiteral("abc"));
        QCOMPARE(ed->CaptionText(), caption + u"ab"_qs);
        QCOMPARE(ui.Toasts.size(), 1);
        QCOMPARE(ui.Toasts.first().Msg, notice);
        QCOMPARE(int(ui.Toasts.first().Type), int(ntWarning));
        // Neither a line break, a Tab nor an input method's letter fits; the
        // notice is not repeated.
        QTest::keyClick(ed, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(ed, Qt::Key_Tab);
        SendInputMethod(ed, QString(), u"\u00E9"_qs);
        QCOMPARE(ed->CaptionText(), caption + u"ab"_qs);
        QCOMPARE(ui.Toasts.size(), 1);
        // Over "rab", of "pasted" three characters fit.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(ed, Qt::Key_Left, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
        const QString kept = caption.chopped(1) + u"pas"_qs;
        QCOMPARE(ed->CaptionText(), kept);
        QCOMPARE(ui.Toasts.size(), 2);
        QCOMPARE(ui.Toasts.last().Msg, notice);
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(ViewTest::Caption(r1), kept);
    }

    // A line stops at 40,000 characters: a key beyond is not taken; a line
    // break still is; of a paste, what fits its line is taken, with the
    // notice.
    void lineStopsAtTheLineLimit()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        const QString longLine(39998, u'x');
        {
            TmtUpdateScope scope(host->Map.get());
            r1->SetShapeText(u"Head\n"_qs + longLine + u"\nTail"_qs);
        }
        ViewTest::Select(*host, r1);
        host->Canvas()->setFocus();
        host->View->EditSelectedTopicCaption(QString(), false, false); // F2
        TmtCaptionEditor* ed = host->View->CaptionEditor();
        QVERIFY(host->View->GetIsEditingText());
        ed->SetSelection(5 + 39998, 0); // the end of the long line
        QTest::keyClicks(ed, QStringLiteral("abc"));
        QCOMPARE(ui.Toasts.size(), 1);
        QCOMPARE(ui.Toasts.first().Msg,
            u"A caption edited on the map holds at most 100000 characters, and 40000 in a line: what would "
            "go beyond was not taken."_qs);
        // Of a paste at the line's end, nothing fits.
        QGuiApplication::clipboard()->setText(QStringLiteral("12\n345"));
        QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui.Toasts.size(), 2);
        QCOMPARE(ed->CaptionText(), u"Head\n"_qs + longLine + u"ab\nTail"_qs);
        // A new line takes 40,000 characters of a pasted line of 50,000.
        QTest::keyClick(ed, Qt::Key_Return, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(QString(50000, u'y'));
        QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui.Toasts.size(), 3);
        const QString kept = u"Head\n"_qs + longLine + u"ab\n"_qs + QString(40000, u'y') + u"\nTail"_qs;
        QCOMPARE(ed->CaptionText(), kept);
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(ViewTest::Caption(r1), kept);
    }

    // A caption longer than the editor takes (a file of another program may
    // hold one) is not opened by F2 or a double click: the notice says why,
    // and the caption stays as it is, unchanged and without an undo step.
    // A letter typed onto the topic still starts a new caption.
    void longerCaptionIsKeptWhole()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        auto host = THost::Create(ViewTest::BuildMap(3, 2, 0), QSize(900, 650));
        TmmTopic* r1 = ViewTest::T(*host, "R1");
        const QString caption = QStringList(5001, u"Nineteen characters"_qs).join(u'\n');
        QCOMPARE(caption.size(), 100019);
        {
            TmtUpdateScope scope(host->Map.get());
            r1->SetShapeText(caption);
        }
        ViewTest::Select(*host, r1);
        host->Canvas()->setFocus();
        const qsizetype undoBefore = ViewTest::UndoCount(*host);
        host->View->EditSelectedTopicCaption(QString(), false, false); // F2
        QVERIFY(!host->View->GetIsEditingText());
        host->View->EditSelectedTopicCaption(QString(), false, true); // a double click
        QVERIFY(!host->View->GetIsEditingText());
        QCOMPARE(ui.Toasts.size(), 2);
        QCOMPARE(ui.Toasts.first().Msg,
            u"This caption holds 100019 characters, more than a caption edited on the map holds (100000): "
            "it is kept unchanged and cannot be edited here."_qs);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host->Canvas()));
        QCOMPARE(ViewTest::Caption(r1), caption);
        QCOMPARE(ViewTest::UndoCount(*host), undoBefore);
        QTest::keyClicks(host->Canvas(), QStringLiteral("N"));
        QVERIFY(host->View->GetIsEditingText());
        QTest::keyClicks(host->View->CaptionEditor(), QStringLiteral("ew"));
        QTest::keyClick(host->View->CaptionEditor(), Qt::Key_Return);
        QCOMPARE(ViewTest::Caption(r1), QStringLiteral("New"));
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
