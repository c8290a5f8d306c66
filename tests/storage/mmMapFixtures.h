/*
 * Builds the XML text of a small map and packs it into zip bytes in memory. Each element function
 * passes its default attributes and the caller's overrides to XmlAttrs, which settles what is
 * written; SimpleMapXml joins the elements into one document, and MapArchive stores that as
 * mindmap.xml. Values go into the text unescaped, so a caller who needs an ampersand or a quote in
 * an attribute writes the entity itself.
 */
#pragma once

// Map files written by hand for the reader's tests: a map element and topic
// elements with every required attribute, which a test overrides or drops,
// zipped in memory.

#include "mmZipTestBuilder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <utility>

// One attribute: name and value.
struct TAttr {
    QString first, second;
    // The three constructors let one brace list mix plain literals, read as UTF-8, with QString
    // values, as { "Level", "1" } beside { "ObjId", aId }.
    TAttr(const char* aName, const char* aValue)
        : first(QString::fromUtf8(aName))
        , second(QString::fromUtf8(aValue))
    {
    }
    TAttr(const char* aName, const QString& aValue)
        : first(QString::fromUtf8(aName))
        , second(aValue)
    {
    }
    TAttr(const QString& aName, const QString& aValue)
        : first(aName)
        , second(aValue)
    {
    }
};
// Attribute overrides: a value replaces the default; Drop removes the attribute.
using TAttrOverrides = QList<TAttr>;
// Compared by value. It begins with a control character that XML 1.0 does not allow, so no valid
// attribute value can equal it.
inline const QString Drop = QStringLiteral("\x01drop");

// Defaults keep their places and names they lack follow at the end: Level=1, Idx=0 with the
// overrides Level=2, Idx=Drop, New=x gives Level="2" New="x". Overrides apply in order, so the
// last one for a name wins.
inline QString XmlAttrs(QList<TAttr> aDefaults, const TAttrOverrides& aOver)
{
    for (const auto& o : aOver) {
        bool found = false;
        for (auto& d : aDefaults)
            if (d.first == o.first) {
                d.second = o.second;
                found = true;
            }
        // Appended to the list being searched, so a second override of the same new name replaces
        // this one; writing both would repeat an attribute, which is not well-formed XML.
        if (!found)
            aDefaults.append(o);
    }
    // Drop is honoured only here, after all overrides are in, so a later override can bring a
    // dropped attribute back.
    QString s;
    for (const auto& d : aDefaults)
        if (d.second != Drop)
            s += QStringLiteral(" %1=\"%2\"").arg(d.first, d.second);
    return s;
}

// Leaves the element open: the caller adds the closing tag. aRootId has to be the ObjId of the
// topic meant as the root.
inline QString MapStartTag(
    const TAttrOverrides& aOver = {}, const QString& aRootId = QStringLiteral("RootRootRootRootRoot01"))
{
    return QStringLiteral("<MindMap")
        + XmlAttrs(
            { { "DocVer", "3" }, { "BgColor", "4294967295" }, { "Orientation", "1" },
                { "PageWidth", "11.6929998397827" }, { "PageHeight", "8.26799964904785" },
                { "PaperType", "9" }, { "ZoomRate", "1" }, { "LeftMargin", "0.393700778484344" },
                { "RightMargin", "0.393700778484344" }, { "TopMargin", "0.393700778484344" },
                { "BottomMargin", "0.393700778484344" }, { "RootTopicObjId", aRootId },
                { "MainTopicStdParentSpacing", "0.400000005960464" },
                { "MainTopicStdSiblingSpacing", "0.25" }, { "SubTopicStdParentSpacing", "0.180000007152557" },
                { "SubTopicStdSiblingSpacing", "0.0500000007450581" }, { "StyleMgrType", "0" },
                { "TextMarkersColor", "4294900203" } },
            aOver)
        + QStringLiteral(">");
}

// Without children the element closes itself, a form WithRootChildren depends on. The default text
// holds an escaped ampersand, so an XML parser hands on "Topic&nbsp;Chil" for the id
// "ChildChildChildChildC01".
inline QString TopicXml(const QString& aId, const TAttrOverrides& aOver = {}, const QString& aChildren = {})
{
    return QStringLiteral("<Topic")
        + XmlAttrs(
            { { "ObjId", aId }, { "ZOrder", "2" }, { "Left", "1" }, { "Top", "1" }, { "Width", "1" },
                { "Height", "0.5" }, { "BgColor", "4294967295" }, { "FontName", "Arial" },
                { "FontColor", "0" }, { "FontCharset", "1" }, { "FontSize", "10" }, { "FontPitch", "0" },
                { "FontStyle", "" }, { "FrameColor", "4278190080" }, { "FrameDashStyle", "0" },
                { "FrameWidth", "0.01" }, { "Margin", "0.04" }, { "TextAlign", "0" },
                { "Text", QStringLiteral("Topic&amp;nbsp;") + aId.left(4) }, { "TextImgAlign", "0" },
                { "IsExpanded", "-1" }, { "FrameType", "4" }, { "IconAlign", "0" }, { "Level", "1" },
                { "Idx", "0" }, { "Side", "1" }, { "ChildLinkType", "2" }, { "ChildLayout", "2" },
                { "ExtraParentSpacing", "0" }, { "ExtraSiblingSpacing", "0" }, { "Tags", "" } },
            aOver)
        + (aChildren.isEmpty() ? QStringLiteral("/>")
                               : QStringLiteral(">") + aChildren + QStringLiteral("</Topic>"));
}

// The link runs from the child as source to the parent as target.
inline QString ParentLinkXml(const QString& aChild, const QString& aParent, const TAttrOverrides& aOver = {})
{
    return QStringLiteral("<ParentLink")
        + XmlAttrs({ { "StartCap", "18" }, { "EndCap", "18" }, { "Color", "4278190080" },
                       { "DashStyle", "0" }, { "Width", "0.02" }, { "SourceGlyphObjId", aChild },
                       { "TargetGlyphObjId", aParent }, { "mmParentLinkType", "2" } },
            aOver)
        + QStringLiteral("/>");
}

// A map of a root and, when aWithChild, one child "ChildChildChildChildC01".
inline QString SimpleMapXml(const TAttrOverrides& aRoot = {}, const TAttrOverrides& aChild = {},
    const TAttrOverrides& aMap = {}, const QString& aExtra = {}, bool aWithChild = true)
{
    const QString root = QStringLiteral("RootRootRootRootRoot01");
    const QString child = QStringLiteral("ChildChildChildChildC01");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + MapStartTag(aMap, root);
    // The link to the child goes in front of the test's own overrides, so a test that sets or
    // drops FirstChildObjId still has the last word. The child's Level below works the same way.
    TAttrOverrides r = aRoot;
    if (aWithChild)
        r.prepend({ QStringLiteral("FirstChildObjId"), child });
    xml += TopicXml(root, r);
    if (aWithChild) {
        TAttrOverrides c = aChild;
        c.prepend({ QStringLiteral("Level"), QStringLiteral("2") });
        xml += TopicXml(child, c);
        xml += ParentLinkXml(child, root);
    }
    xml += aExtra + QStringLiteral("<IconGroups/></MindMap>");
    return xml;
}

// aXml with aChildren put inside its first (root) topic element.
inline QString WithRootChildren(const QString& aXml, const QString& aChildren)
{
    // Needs a root topic that closes itself and has no "/>" inside an attribute value: the first
    // "/>" after the first "<Topic " is taken as its end, and those two characters become the
    // children and a closing tag.
    QString x = aXml;
    const qsizetype start = x.indexOf(QStringLiteral("<Topic "));
    const qsizetype end = x.indexOf(QStringLiteral("/>"), start);
    return x.replace(end, 2, QStringLiteral(">") + aChildren + QStringLiteral("</Topic>"));
}

// A stored zip holding mindmap.xml and the given extra entries.
inline QByteArray MapArchive(
    const QString& aXml, const QList<std::pair<QByteArray, QByteArray>>& aEntries = {})
{
    // The extra entries come first and mindmap.xml last; names are not checked for duplicates.
    std::vector<TRawZipEntry> entries;
    for (const auto& e : aEntries)
        entries.push_back(RawStored(e.first, e.second));
    entries.push_back(RawStored("mindmap.xml", aXml.toUtf8()));
    return BuildRawZip(entries);
}
