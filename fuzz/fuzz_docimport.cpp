// Fuzz target of what the topic document editor takes in from outside:
// HTML, Markdown, RTF, plain text and the editor's stored form, as a file
// (Insert > File, a drop) or from the clipboard (Ctrl+V, a drop of
// content), through the editor's own entries (TfrmDocEditor::ImportFile and
// the control's insertFromMimeData, panels/docedit/mtDocImportU.h), read on
// a worker within the editor's limits and put in in slices.
//
// An input is the content, read as a file whose kind its first bytes tell
// ("{\rtf": RTF, "<": HTML, else Markdown), or, after a leading byte of 1 to
// 8, the rest of it by that way in:
//   1 a .md file      2 a .html file      3 a .rtf file      4 a .txt file
//   5 Markdown, 6 HTML, 7 RTF, 8 text on the clipboard
// (a .txt file holding the stored form is read as such).
//
// Beyond "no crash, no leak, no sanitizer report", on every input: what the
// editor writes into the topic reads back cleanly with the text the editor
// shows, and what went in leaves as one step of the editor's undo, also once
// written back (the document is empty again after one Undo, and Redo brings
// it back).

#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "panels/docedit/DocEditorFormU.h"
#include "panels/docedit/mtDocSaveTimerU.h"
#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool ok, const char* what, const QString& a = QString(), const QString& b = QString())
{
    if (ok)
        return;
    std::fprintf(
        stderr, "fuzz_docimport: %s\n--- first\n%s\n--- then\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

// The person: pictures on this computer are not read (they become links),
// every message is closed, nothing is chosen.
class TFuzzUi : public ImtUiService {
public:
    int MessageBox(const QString&, const QString&, unsigned) override { return mrNo; }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList GetOpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetExistingDirectory(const QString&, const QString&) override { return {}; }
    void ShowNotification(const QString&, TNotificationType, int) override { }
};

class TIdleTimer : public TmtDocSaveTimer {
public:
    void Start() override { }
    void Stop() override { }
    bool IsActive() const override { return false; }
};

// One document editor for the whole run, bound to the only main topic of a
// map; emptied before each input.
struct TEditor {
    TFuzzUi Ui;
    TmtUiServiceGuard Guard { &Ui };
    QTemporaryDir Dir;
    std::unique_ptr<TMindMap> Map = std::make_unique<TMindMap>(true, true);
    TdmEditorMapScopeObjects Scope;
    TmmTopic* Topic = nullptr;
    std::unique_ptr<TfrmDocEditor> Form;

    TEditor()
    {
        {
            TmtUpdateScope scope(Map.get());
            TmmTopic* root = Map->AddRootTopic();
            root->SetShapeText(QStringLiteral("Central"));
            Topic = new TmmTopic(Map.get());
            Topic->SetShapeText(QStringLiteral("Plan"));
            root->InsertSubTopicBefore(Topic, nullptr);
        }
        Form = std::make_unique<TfrmDocEditor>(&Scope, nullptr);
        Form->SetSaveTimer(std::make_unique<TIdleTimer>());
        Form->resize(640, 480);
        Form->show();
        Form->LoadFromTopic(Map.get(), Topic);
    }
};

TEditor& Editor()
{
    static TEditor* const e = new TEditor; // lives for the whole process
    return *e;
}

enum class TWay { File, Clipboard };

void RunOne(const QByteArray& aInput)
{
    TEditor& e = Editor();
    QTextEdit* const edit = e.Form->Editor();
    edit->document()->clear();
    edit->document()->clearUndoRedoStacks();
    const quint8 first = aInput.isEmpty() ? 0 : quint8(aInput.front());
    const bool chosen = first >= 1 && first <= 8;
    const QByteArray content = chosen ? aInput.mid(1) : aInput;
    if (chosen && first >= 5) {
        static const char* const kinds[] = { "text/markdown", "text/html", "text/rtf", "text/plain" };
        QMimeData mime;
        if (first == 8)
            mime.setText(QString::fromUtf8(content));
        else if (first == 6)
            mime.setHtml(QString::fromUtf8(content));
        else
            mime.setData(QString::fromLatin1(kinds[first - 5]), content);
        static_cast<TmtDocTextEdit*>(edit)->InsertMimeData(&mime);
    } else {
        const char* ext = "md";
        if (chosen)
            ext = first == 2 ? "html" : first == 3 ? "rtf" : first == 4 ? "txt" : "md";
        else if (content.trimmed().startsWith("{\\rtf"))
            ext = "rtf";
        else if (content.trimmed().startsWith('<'))
            ext = "html";
        const QString file = e.Dir.filePath(QStringLiteral("input.") + QLatin1String(ext));
        QFile f(file);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size(),
            "cannot write the input file", file);
        f.close();
        e.Form->ImportFile(file);
    }
    // What the editor writes reads back with the text it shows then (what
    // the stored form cannot hold leaves the editor as it is written).
    const auto writeBack = [&e, edit] {
        e.Form->SaveToTopic(true);
        const QByteArray* stored = e.Topic->Document().GetDocContent();
        if (stored && !stored->isEmpty()) {
            QTextDocument back;
            const TmmDocXmlReadResult r = TmmDocXml::Read(*stored, &back);
            Check(r.Ok, "what the editor writes does not read back", r.Error, QString::fromUtf8(*stored));
            Check(back.toPlainText() == edit->toPlainText(),
                "what the editor writes reads back with another text", edit->toPlainText(),
                back.toPlainText());
        }
    };
    // The editor's own Undo and Redo (Edit > Undo, Ctrl+Z), once its
    // commands have caught up with the document.
    const auto command = [&e](const char* aName) {
        QCoreApplication::processEvents();
        QAction* act = e.Form->Action(QString::fromLatin1(aName));
        Check(act && act->isEnabled(), "the editor offers no Undo or Redo", QString::fromLatin1(aName));
        act->trigger();
    };
    writeBack();
    const QString text = edit->toPlainText();
    // Once written back, one Undo takes it all out again, and Redo puts it back.
    if (!text.isEmpty()) {
        command("actUndo");
        Check(
            edit->toPlainText().isEmpty(), "one Undo leaves part of what went in", text, edit->toPlainText());
        command("actRedo");
        Check(edit->toPlainText() == text, "Redo does not put back what went in", text, edit->toPlainText());
        writeBack();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_docimport";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv); // lives for the whole process
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(msg));
                std::abort();
            }
        });
        // Qt builds caches (fonts, image plugins, the readers' tables) on
        // first use: every way in once before the first input keeps that out
        // of the per-input leak check.
        for (const char* warm :
            { "# a\n\n| a | b |\n|---|---|\n| 1 | 2 |\n", "<p><b>a</b><table><tr><td>1</table>",
                "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip 00}a\\par}", "\x04plain\n", "\x05*a*",
                "\x06<i>a</i>", "\x07{\\rtf1 a\\par}", "\x08text" })
            RunOne(QByteArray(warm));
        return true;
    }();
    (void)ready;
    RunOne(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
