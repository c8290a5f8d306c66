/*
 * Turns a map's style lines into ready Qt formats for the heading levels and hands them to the
 * exporters through one shared service object. The lines are loaded into a temporary sheet, styles
 * are found or added there for the heading templates, and their formats are copied out, so the
 * result does not depend on the sheet.
 */
#include "panels/richtext/mtDocExportStylesU.h"

#include "panels/richtext/EditorMapScopeObjectsModuleU.h"
#include "panels/richtext/KzRichViewUtilsU.h"

TmtDocHeadingFormats MmDocHeadingFormats(const QStringList& aDocStyles)
{
    TmtDocHeadingFormats out;
    // The sheet a map's editors would use: a new map's, read over by the lines.
    TdmEditorMapScopeObjects scope;
    scope.LoadDocStylesFromStrings(aDocStyles);
    TmtDocStyleSheet& sheet = scope.StyleList();
    KzRichViewUtils::EnsureHeadingTextStylesExist(sheet);
    for (int level = 1; level <= 9; ++level) {
        const TmtDocStyleTemplate* found
            = KzRichViewUtils::FindStyleTemplateByKind(sheet, rvstkHeading, level);
        if (!found)
            continue;
        // A copy: finding the styles may add to the sheet that holds the template.
        const TmtDocStyleTemplate tmpl = *found;
        // The empty mask means the black here and the left alignment below are not applied; the
        // template decides both.
        const int textNo = KzRichViewUtils::GetTextStyleNoForStyleTemplate(
            sheet, tmpl, nullptr, TmtStylePropMask(), clBlack, QString());
        const int paraNo
            = KzRichViewUtils::GetParaStyleNoForStyleTemplate(sheet, tmpl, rvaLeft, TmtStylePropMask());
        // Level 1 goes to out[0]; a level without a template keeps its untouched entry.
        TmtDocHeadingFormat& h = out[size_t(level - 1)];
        h.Present = true;
        h.Char = sheet.TextStyleOrDefault(textNo).ToCharFormat();
        sheet.ParaStyleOrDefault(paraNo).ApplyToBlockFormat(h.Block);
    }
    return out;
}

namespace {
class TmtDocExportStyles : public ImtDocExportServices {
public:
    TmtDocHeadingFormats HeadingFormats(const QStringList& aDocStyles) override
    {
        return MmDocHeadingFormats(aDocStyles);
    }
    void FitPicturesToPageWidth(QTextDocument* aDoc) override
    {
        KzRichViewUtils::FitPicturesToPageWidth(aDoc);
    }
};
} // namespace

ImtDocExportServices* DocExportStylesServices()
{
    // Created on the first call and shared by later ones; callers must not delete it.
    static TmtDocExportStyles styles;
    return &styles;
}
