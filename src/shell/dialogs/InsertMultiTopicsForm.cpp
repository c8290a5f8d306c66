#include "shell/dialogs/InsertMultiTopicsForm.h"

#include "common/MyUtilsLang.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/mtTextEditsU.h"
#include "view/base/mtLineBoundTextEditU.h"
#include "view/canvas/mtCaptionEditor.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

QPointer<TfrmInsertMultiTopics> gInsertMultiTopicsForm;

// Text files up to this size are loaded; anything larger is not a list of captions.
constexpr qint64 kInsertMultiTopicsMaxFile = 8 * 1024 * 1024;

} // namespace

TfrmInsertMultiTopics::TfrmInsertMultiTopics(QWidget* aParent)
    : TfrmBaseDlg(aParent)
{
    setObjectName(QStringLiteral("frmInsertMultiTopics"));
    setWindowTitle(tr("Insert multiple topics in linear mode"));
    auto* lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* info = new QLabel(tr("Paste or enter any topic captions. One topic each line.") + u'\n'
            + tr("Indented lines will be treated as subtopics of the line above."),
        ContentArea());
    lay->addWidget(info);
    // Each line is held to what a topic's caption editor takes in a line.
    FEdtCaptions = new TmtLineBoundTextEdit(ContentArea(),
        GetLangStr(QStringLiteral("s_InsertMultiTopicsForm_LineTooLong")), TmtCaptionEditor::MaxLineLength);
    FEdtCaptions->setObjectName(QStringLiteral("edtCaptions"));
    FEdtCaptions->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEdtCaptions->setTabStopDistance(FEdtCaptions->fontMetrics().horizontalAdvance(u' ') * 4);
    lay->addWidget(FEdtCaptions, 1);

    auto* links = new QHBoxLayout;
    const auto link = [this](const QString& aText, const QString& aHint, const char* aName) {
        auto* l = new QLabel(
            QStringLiteral("<a href=\"#\">") + aText.toHtmlEscaped() + QStringLiteral("</a>"), ContentArea());
        l->setObjectName(QString::fromLatin1(aName));
        l->setToolTip(aHint);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        return l;
    };
    FLblExample = link(tr("Example text"), tr("Click to show example text"), "lblExample");
    FLblImport
        = link(tr("Import a file"), tr("Click to import a text file contianing indented text"), "lblImport");
    links->addWidget(FLblExample);
    links->addWidget(FLblImport);
    links->addStretch(1);
    lay->addLayout(links);
    connect(FLblExample, &QLabel::linkActivated, this, [this] { ShowExample(); });
    connect(FLblImport, &QLabel::linkActivated, this, [this] { ImportFile(); });
    resize(ScaleControlSize(520), ScaleControlSize(420));
}

TfrmInsertMultiTopics::~TfrmInsertMultiTopics() = default;

TfrmInsertMultiTopics* TfrmInsertMultiTopics::Instance(QWidget* aParent)
{
    if (!gInsertMultiTopicsForm)
        gInsertMultiTopicsForm = new TfrmInsertMultiTopics(aParent);
    return gInsertMultiTopicsForm;
}

TfrmInsertMultiTopics* TfrmInsertMultiTopics::Existing() { return gInsertMultiTopicsForm; }

QString TfrmInsertMultiTopics::InputText(QWidget* aParent)
{
    TfrmInsertMultiTopics* dlg = Instance(aParent);
    const int result = dlg->exec();
    // The dialog is kept hidden rather than destroyed: hand the activation
    // back to the window it belongs to, so its keys work again at once.
    if (QWidget* owner = dlg->parentWidget())
        owner->window()->activateWindow();
    return result == 1 ? dlg->FEdtCaptions->toPlainText() : QString();
}

QString TfrmInsertMultiTopics::ExampleText()
{
    static const char* const lines[]
        = { "TopicA", "\tSubtopicA_1", "\tSubtopicA_2", "TopicB", "\tSubtopicB_1", "\t\tSubtopicB_1_first",
              "\t\tSubtopicB_1_second", "\tSubtopicB_2", "TopicC", "\tSubtopicC_1", "\tSubtopicC_2" };
    QString text;
    for (const char* l : lines)
        text += QString::fromLatin1(l) + QStringLiteral("\r\n");
    return text;
}

void TfrmInsertMultiTopics::ShowExample()
{
    // The editor keeps LF line ends; CR LF comes back as one line break.
    FEdtCaptions->setPlainText(ExampleText());
    FEdtCaptions->selectAll();
    FEdtCaptions->setFocus();
}

void TfrmInsertMultiTopics::ImportFile()
{
    const QString name = UiService().GetOpenFileName(QString(), QString(), tr("Indented Text File (*.txt)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        UiService().MessageBox(file.errorString() + QStringLiteral(": ") + name, windowTitle(), MB_ICONERROR);
        return;
    }
    if (file.size() > kInsertMultiTopicsMaxFile) {
        UiService().MessageBox(
            tr("The file is too large for a list of topics: %1").arg(name), windowTitle(), MB_ICONERROR);
        return;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLocal8Bit(bytes);
    static_cast<TmtLineBoundTextEdit*>(FEdtCaptions)->SetWholeText(text);
    FEdtCaptions->setFocus();
}

void TfrmInsertMultiTopics::PasteClipboardText()
{
    // Offered as a start: another program's text is awaited only briefly, and
    // the dialog opens empty when that program does not answer.
    const QString text = KzClipboardTextForPrefill();
    if (text.isEmpty())
        return;
    static_cast<TmtLineBoundTextEdit*>(FEdtCaptions)->SetWholeText(text);
    FEdtCaptions->selectAll();
    const QString msg = GetLangStr(QStringLiteral("s_InsertMultiTopicsForm_ClipboardTextIsPasted"));
    if (IAppGlobalData* global = TmtApp::Instance().Services().GlobalData)
        global->ShowInfo(msg, QString(), 4);
    else
        UiService().ShowNotification(msg, ntInfo, 4000);
    FEdtCaptions->setFocus();
}

void TfrmInsertMultiTopics::showEvent(QShowEvent* aEvent)
{
    TfrmBaseDlg::showEvent(aEvent);
    // Each time the dialog opens (not on every activation: coming back from
    // the file dialog must keep the file just loaded).
    PasteClipboardText();
    FEdtCaptions->setFocus();
}
