#pragma once

// The fixture map of the PowerPoint and Word export tests, and a reader of
// the written presentations that gives back what a person sees on each slide.

#include "ExportTestSupport.h"
#include "storage/mmZipArchiveU.h"

#include <QList>
#include <QString>
#include <QXmlStreamReader>

// Central topic "Plan 2025" with twelve topics in all:
//   Goals: Grow, Hire (Two engineers (Backend)); Budget: Travel, Tools;
//   Risks (notes "Watch the schedule"): Delays; Wrap up.
struct TOfficeFixture {
    std::unique_ptr<TMindMap> Map = ExportTestMap(QStringLiteral("Plan 2025"));
    TmmTopic* Goals = nullptr;
    TmmTopic* Risks = nullptr;

    TOfficeFixture()
    {
        TMindMap& m = *Map;
        TmmTopic* root = m.GetRootTopic();
        Goals = ExportTestAddChild(m, root, QStringLiteral("Goals"));
        ExportTestAddChild(m, Goals, QStringLiteral("Grow"));
        TmmTopic* hire = ExportTestAddChild(m, Goals, QStringLiteral("Hire"));
        TmmTopic* two = ExportTestAddChild(m, hire, QStringLiteral("Two engineers"));
        ExportTestAddChild(m, two, QStringLiteral("Backend"));
        TmmTopic* budget = ExportTestAddChild(m, root, QStringLiteral("Budget"));
        ExportTestAddChild(m, budget, QStringLiteral("Travel"));
        ExportTestAddChild(m, budget, QStringLiteral("Tools"));
        Risks = ExportTestAddChild(m, root, QStringLiteral("Risks"));
        Risks->SetExtraNotesText(QStringLiteral("Watch the schedule"));
        ExportTestAddChild(m, Risks, QStringLiteral("Delays"));
        ExportTestAddChild(m, root, QStringLiteral("Wrap up"));
        ExportTestArrange(m);
    }
};

// One slide as shown: its title (empty without one; its lines separated by
// '\n'), body paragraphs with their indent levels, whether it shows a
// picture, its speaker notes.
struct TShownSlide {
    QString Title;
    bool HasTitle = false;
    QList<std::pair<QString, int>> Body;
    bool HasPicture = false;
    QString Notes;
    // The body's box: top and height in points; -1 without a body.
    double BodyTop = -1;
    double BodyHeight = -1;
};

// The slides of a presentation file in the presentation's own order.
inline QList<TShownSlide> ReadPresentation(const QString& aFileName)
{
    TmmZipReader zip;
    zip.OpenFile(aFileName);
    const auto part = [&](const QString& aName) { return zip.Extract(zip.IndexOf(aName)); };
    // The slide order: ids in presentation.xml, targets in its relationships.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(part(QStringLiteral("ppt/_rels/presentation.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship")
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                    x.attributes().value(QLatin1String("Target")).toString());
    }
    QStringList order;
    {
        QXmlStreamReader x(part(QStringLiteral("ppt/presentation.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sldId")
                order << targets.value(
                    x.attributes()
                        .value(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/"
                                              "2006/relationships"),
                            QLatin1String("id"))
                        .toString());
    }
    // Text of the paragraphs of a shape, with their levels.
    const auto paragraphs = [](QXmlStreamReader& x) {
        QList<std::pair<QString, int>> out;
        int depth = 1;
        while (depth > 0 && !x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (x.name() == u"p")
                    out.append({ QString(), 0 });
                else if (x.name() == u"pPr" && !out.isEmpty())
                    out.last().second = x.attributes().value(QLatin1String("lvl")).toInt();
                else if (x.name() == u"t" && !out.isEmpty()) {
                    out.last().first += x.readElementText();
                    --depth;
                } else if (x.name() == u"br" && !out.isEmpty())
                    out.last().first += u'\n';
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return out;
    };
    QList<TShownSlide> slides;
    for (const QString& target : order) {
        const QString name = QStringLiteral("ppt/") + target;
        TShownSlide s;
        QXmlStreamReader x(part(name));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"pic")
                s.HasPicture = true;
            if (x.name() != u"ph")
                continue;
            const bool title = x.attributes().value(QLatin1String("type")) == u"title";
            // Up to the shape's text body, past its box.
            double top = -1, height = -1;
            while (!(x.isStartElement() && x.name() == u"txBody") && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"off")
                    top = x.attributes().value(QLatin1String("y")).toDouble() / 12700;
                else if (x.isStartElement() && x.name() == u"ext")
                    height = x.attributes().value(QLatin1String("cy")).toDouble() / 12700;
            }
            const auto paras = paragraphs(x);
            if (title) {
                s.HasTitle = true;
                for (const auto& p : paras)
                    s.Title += p.first;
            } else {
                s.BodyTop = top;
                s.BodyHeight = height;
                for (const auto& p : paras)
                    if (!p.first.isEmpty())
                        s.Body.append(p);
            }
        }
        const QString rels
            = QStringLiteral("ppt/slides/_rels/") + target.section(u'/', -1) + QStringLiteral(".rels");
        QXmlStreamReader r(part(rels));
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Relationship"
                && r.attributes().value(QLatin1String("Type")).endsWith(u"/notesSlide")) {
                QXmlStreamReader n(part(QStringLiteral("ppt/notesSlides/")
                    + r.attributes().value(QLatin1String("Target")).toString().section(u'/', -1)));
                while (!n.atEnd())
                    if (n.readNext() == QXmlStreamReader::StartElement && n.name() == u"t")
                        s.Notes += n.readElementText();
            }
        slides.append(s);
    }
    return slides;
}
