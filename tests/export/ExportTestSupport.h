#pragma once

// Shared fixtures of the export tests: a small styled, arranged map, a
// scripted export UI, and file helpers.

#include "export/mtBaseExporterU.h"
#include "export/mtNewExportMgrU.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <memory>
#include <vector>

// A new sub-topic of aParent, styled and measured as the insert command makes it.
inline TmmTopic* ExportTestAddChild(TMindMap& aMap, TmmTopic* aParent, const QString& aText)
{
    TmtUpdateScope scope(&aMap);
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(aParent);
    link->SetmmParentLinkType(aParent->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(msRight);
    aParent->InsertSubTopicBefore(t, nullptr);
    return t;
}

inline void ExportTestArrange(TMindMap& aMap)
{
    if (TmmTopic* root = aMap.GetRootTopic())
        if (TmmLayoutMgr* mgr = root->GetChildLayoutMgr())
            mgr->ArrangeSubtopicLayout(msAllSide, root, true, true);
    aMap.CenterMapContent();
}

// The top-level topics of aMap (the central and the floating ones): what a
// whole-map export starts from.
inline std::vector<TmmTopic*> ExportTestTopLevel(TMindMap& aMap)
{
    TmtGlyphList list(&aMap, false);
    aMap.GetTopLevelTopicList(&list, 0);
    std::vector<TmmTopic*> v;
    for (qsizetype i = 0; i < list.Count(); ++i)
        v.push_back(static_cast<TmmTopic*>(list.Items(i)));
    return v;
}

// A map with a central topic aRootText (no sub-topics).
inline std::unique_ptr<TMindMap> ExportTestMap(const QString& aRootText)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    TmmTopic* root = map->AddRootTopic();
    root->SetShapeText(aRootText);
    root->CalcSize(true, true);
    return map;
}

// aTops of aMap (with their sub-topics, without the map picture) exported
// as aType into aFile; aFile.
inline QString ExportTestWrite(
    TMindMap* aMap, const std::vector<TmmTopic*>& aTops, TNewExportType aType, const QString& aFile)
{
    auto exporter = TNewExportMgr::GetInst().CreateExporter(aType, aMap);
    auto options = exporter->CreateExportOptionsObject();
    options->IncludeMapAtBeginning = false;
    exporter->PerformExport(aTops, aFile, true, options.get());
    return aFile;
}

// Answers the export flow's questions from its fields and records what it was asked.
class TScriptedExportUi : public ImtExportUi {
public:
    QString FileName;
    bool Overwrite = true;
    bool OptionsOk = true;
    QString ProposedName;
    QStringList Questions;
    QStringList Finished;
    int OptionsAsked = 0;

    QString AskSaveFileName(const QString& aDefaultName, const QString&) override
    {
        ProposedName = aDefaultName;
        return FileName;
    }
    bool ConfirmOverwrite(const QString& aText) override
    {
        Questions << aText;
        return Overwrite;
    }
    bool QueryUserOptionsInput(TNewExportType, TBaseExportOptions&) override
    {
        ++OptionsAsked;
        return OptionsOk;
    }
    void ShowFinishExportDlg(const QString& aFileName, const QStringList&) override { Finished << aFileName; }
};

// Registers a scripted UI for the lifetime of the guard.
class TExportUiGuard {
public:
    explicit TExportUiGuard(ImtExportUi* aUi)
        : FOld(SetExportUi(aUi))
    {
    }
    ~TExportUiGuard() { SetExportUi(FOld); }
    TExportUiGuard(const TExportUiGuard&) = delete;
    TExportUiGuard& operator=(const TExportUiGuard&) = delete;

private:
    ImtExportUi* FOld;
};

inline QByteArray ReadAll(const QString& aFileName)
{
    QFile f(aFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives aTopic a stored document: a level-3 heading "Doc heading of <aTag>",
// "bold <aTag>" in bold, a bulleted item "item <aTag>", a 2x2 table whose
// first cell is "cell <aTag>", a red 8x6 picture and a link "link <aTag>" to
// https://example.org. Returns the texts in reading order.
inline QStringList ExportTestSetDocument(TmmTopic* aTopic, const QString& aTag)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat h;
    h.setHeadingLevel(3);
    QTextCharFormat hf;
    hf.setFontPointSize(14);
    c.setBlockFormat(h);
    c.insertText(QStringLiteral("Doc heading of ") + aTag, hf);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("bold ") + aTag, bold);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("item ") + aTag, QTextCharFormat());
    c.createList(QTextListFormat::ListDisc);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextTable* table = c.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell ") + aTag);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("last cell ") + aTag);
    c.movePosition(QTextCursor::End);
    QImage red(8, 6, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red.png")), red);
    QTextImageFormat img;
    img.setName(QStringLiteral("red.png"));
    c.insertImage(img);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org"));
    c.insertText(QStringLiteral("link ") + aTag, link);
    aTopic->Document().SetDocContent(std::make_unique<QByteArray>(TmmDocXml::Write(&doc)));
    aTopic->Document().SetDocCharCount(doc.characterCount());
    return { QStringLiteral("Doc heading of ") + aTag, QStringLiteral("bold ") + aTag,
        QStringLiteral("item ") + aTag, QStringLiteral("cell ") + aTag, QStringLiteral("last cell ") + aTag,
        QStringLiteral("link ") + aTag };
}
