#pragma once

// Writes a PowerPoint presentation (Office Open XML, PresentationML in a zip
// archive) from slides laid out by the caller: one slide master with one
// layout (a title and a body placeholder), a theme, and per slide a title
// (its lines kept), a picture, a body of paragraphs (bulleted or not, each
// at an indent level) and the speaker notes. Positions and sizes are points
// (1/72 inch); a box is never given a negative size.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

struct TmtPptxParagraph {
    QString Text; // one line: line breaks are the caller's to replace
    int Level = 0; // indent level, 0 (first) to 8
    bool Bullet = true; // false: the text carries its own number
};

struct TmtPptxSlide {
    bool HasTitle = false;
    QString Title; // lines separated by '\n'
    QRectF TitleRect;
    double TitleSize = 36; // points
    bool HasBody = false;
    QList<TmtPptxParagraph> Body;
    QRectF BodyRect;
    // A picture (PNG), shown in PictureRect; none when null.
    QImage Picture;
    QRectF PictureRect;
    // Speaker notes as plain text; no notes page when empty.
    QString Notes;
};

// The text sizes the slides use (points); the caller measures its layout with them.
struct TmtPptxStyle {
    static constexpr double TitleSize = 36;
    static constexpr double BodySize = 24;
    // Space before every body paragraph.
    static constexpr double BodySpaceBefore = 4;
    // A text box's inner margins: left and right, top and bottom.
    static constexpr double InsetX = 7.2;
    static constexpr double InsetY = 3.6;
    // Indent of a body paragraph per level, and the room its number takes.
    static constexpr double LevelIndent = 36;
    // The font of titles and bodies (the theme's).
    static constexpr const char* FontFamily = "Arial";
};

class TmtPptxWriter {
public:
    // Slide size in points (16:9, 13.333 x 7.5 inches).
    static constexpr double SlideWidth = 960;
    static constexpr double SlideHeight = 540;

    void AddSlide(TmtPptxSlide aSlide) { FSlides.append(std::move(aSlide)); }
    int SlideCount() const { return int(FSlides.size()); }

    // Writes the presentation into aFileName (made from empty). Raises Exception.
    void Write(const QString& aFileName) const;

private:
    QList<TmtPptxSlide> FSlides;
};
