// The end-to-end helper of long notes and of pictures and documents that
// cost much memory.
//   brc_e2e_notesmap notes map.vbrk characters
//     writes a map of "Root" (filled cyan, selected), whose notes are one RTF
//     paragraph of that many characters of words, and "Beta" (filled
//     magenta), whose notes read "Beta notes".
//   brc_e2e_notesmap picture map.vbrk
//     writes a map of "Root" (selected, saved with the document editor
//     open) whose document and notes each hold a PNG of a few hundred bytes
//     whose text chunk claims 1,811,939,365 bytes, and "Beta".
//   brc_e2e_notesmap document map.vbrk paragraphs runs
//     writes a map of "Root" (selected, saved with the document editor open)
//     whose document holds that many paragraphs of that many runs of three
//     characters in all, bold and plain in turn, and "Beta".
//   brc_e2e_notesmap --notes-length map.vbrk caption
//     prints the number of characters of the notes' text of the topic with
//     that caption, then its first 40 characters (exit code 1 without notes).

#include "model/commands/mmTopicCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmXmlStorerU.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

TmmTopic* AddMainTopic(TMindMap& aMap, const QString& aText)
{
    auto cmd = std::make_unique<TmmAddNewTopicCmd>(aMap.GetRootTopic(), nullptr, msRight, aText);
    TmmTopic* t = cmd->GetNewTopic();
    return aMap.ExecuteCommand(std::move(cmd)) ? t : nullptr;
}

// "Root" and "Beta"; aFill gives Root what the mode puts on it.
int Write(const QString& aFile, bool aDocEditorOpen, const std::function<void(TmmTopic*)>& aFill)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        TmmTopic* root = map.AddRootTopic();
        root->SetShapeText(QStringLiteral("Root"));
        root->SetBgColor(0xFF00FFFFu);
        TmmTopic* beta = AddMainTopic(map, QStringLiteral("Beta"));
        if (!beta)
            return 2;
        beta->SetBgColor(0xFFFF00FFu);
        aFill(root);
        beta->AddExtraNotes("{\\rtf1\\ansi Beta notes}", QStringLiteral("Beta notes"));
        map.SelectSingleGlyph(root);
        map.SetWasDocEditorOpen(aDocEditorOpen);
    }
    map.ReArrangeTopLevelTopicsFully();
    map.FlushArrangements();
    return TmmXmlStorer().SaveToFile(&map, aFile, 3) ? 0 : 2;
}

// Words up to aCharacters characters.
QByteArray Words(qsizetype aCharacters)
{
    QByteArray text;
    text.reserve(aCharacters + 32);
    for (int i = 1; text.size() < aCharacters; ++i)
        text += "word" + QByteArray::number(i) + ' ';
    text.truncate(aCharacters);
    return text;
}

// A red picture of 80 x 50 pixels as a PNG whose text chunk, before its
// pixels, claims 1,811,939,365 bytes (the file holds a few hundred).
QByteArray LyingPng()
{
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(1811939365u, chunk.data());
    chunk += QByteArray("tEXtComment\0lying", 17) + QByteArray(4, '\0');
    png.insert(png.indexOf("IDAT") - 4, chunk);
    return png;
}

int NotesLength(const QString& aFile, const QString& aCaption)
{
    std::unique_ptr<TMindMap> map = TmmXmlStorer().LoadFromFile(aFile, QString());
    if (!map)
        return 2;
    std::function<TmmTopic*(TmmTopic*)> find = [&](TmmTopic* t) -> TmmTopic* {
        if (t->GetText().join(QString()) == aCaption)
            return t;
        for (TmmTopic* c = t->GetFirstChild(); c; c = c->GetNextSibling())
            if (TmmTopic* f = find(c))
                return f;
        return nullptr;
    };
    TmmTopic* topic = find(map->GetRootTopic());
    if (!topic || !topic->GetExtraNotes())
        return 1;
    const QString text = topic->GetExtraNotesText();
    std::printf("%lld %s\n", static_cast<long long>(text.size()), qPrintable(text.left(40)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--notes-length"))
        return NotesLength(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("notes"))
        return Write(args.at(1), false, [&](TmmTopic* aRoot) {
            const QByteArray words = Words(args.at(2).toLongLong());
            aRoot->AddExtraNotes("{\\rtf1\\ansi " + words + "}", QString::fromLatin1(words));
        });
    if (args.size() == 2 && args.at(0) == QLatin1String("picture"))
        return Write(args.at(1), true, [](TmmTopic* aRoot) {
            const QByteArray png = LyingPng();
            aRoot->Document().EnsureDocContentObjectIsCreated();
            *aRoot->Document().GetDocContent()
                = "<rvxml version=\"1\"><p><t>Before the picture</t><img name=\"p\">" + png.toBase64()
                + "</img><t>after it</t></p></rvxml>";
            aRoot->AddExtraNotes(
                "{\\rtf1\\ansi Notes before {\\pict\\pngblip\\picw80\\pich50 " + png.toHex() + "} and after}",
                QString::fromUtf16(u"Notes before \uFFFC and after"));
        });
    if (args.size() == 4 && args.at(0) == QLatin1String("document"))
        return Write(args.at(1), true, [&](TmmTopic* aRoot) {
            const int paragraphs = args.at(2).toInt();
            const qint64 runs = args.at(3).toLongLong();
            QTextDocument doc;
            QTextCursor c(&doc);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            const QTextCharFormat plain;
            qint64 made = 0;
            for (int p = 0; p < paragraphs; ++p) {
                if (p > 0)
                    c.insertBlock();
                const qint64 here = (runs - made) / (paragraphs - p);
                for (qint64 r = 0; r < here; ++r)
                    c.insertText(QStringLiteral("ab "), (made + r) % 2 ? plain : bold);
                made += here;
            }
            aRoot->Document().EnsureDocContentObjectIsCreated();
            *aRoot->Document().GetDocContent() = TmmDocXml::Write(&doc);
        });
    std::fprintf(stderr,
        "usage: brc_e2e_notesmap notes map.vbrk characters | picture map.vbrk | document map.vbrk paragraphs "
        "runs | --notes-length map.vbrk caption\n");
    return 2;
}
