#include "shell/chrome/mtCommandIconsU.h"

#include "model/mtIconFontImageListU.h"
#include "platform/mtIconFont.h"
#include "shell/ActionsForm.h"
#include "view/base/BaseForm.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>

namespace {

struct TCmdIconRow {
    const char* Name;
    int Code;
};

// Command (or toolbar menu) name -> glyph. The comment names the glyph.
// clang-format off
const TCmdIconRow CmdIconRows[] = {
    { "actFileNewBlankProject", 0xF0B9D }, // folder-plus-outline
    { "actFileNewBlank", 0xF0EED }, // file-plus-outline
    { "actFileNewFromTemp", 0xF103B }, // file-star-outline
    { "actFileOpen", 0xF0DCF }, // folder-open-outline
    { "actFileSave", 0xF0818 }, // content-save-outline
    { "actFileSaveAs", 0xF0CFC }, // content-save-edit-outline
    { "actFileSaveAll", 0xF0F44 }, // content-save-all-outline
    { "actFileClose", 0xF0158 }, // close-box-outline
    { "actFileCloseAll", 0xF0C5E }, // close-box-multiple-outline
    { "actFilePreview", 0xF0DCB }, // file-eye-outline
    { "actFilePrint", 0xF1786 }, // printer-outline
    { "actFileEmail", 0xF01F0 }, // email-outline
    { "actFilePackEmail", 0xF10DD }, // email-arrow-right-outline
    { "actFileSecurity", 0xF0341 }, // lock-outline
    { "actFileProperties", 0xF02FD }, // information-outline
    { "actFileExit", 0xF0206 }, // exit-to-app
    { "actFileImportText", 0xF102F }, // file-import-outline
    { "actFileLocateInExplorer", 0xF0969 }, // folder-search-outline
    { "actFileCopyPath", 0xF1266 }, // clipboard-file-outline
    { "actDocEditor", 0xF0DC9 }, // file-document-edit-outline
    { "actDocProperties", 0xF0B78 }, // card-text-outline
    { "actExportToSimpleHtml", 0xF031D }, // language-html5
    { "actExportToRtf", 0xF09EE }, // file-document-outline
    { "actExportToPlainText", 0xF09ED }, // text-box-outline
    { "actExportToMarkdown", 0xF0F5B }, // language-markdown-outline
    { "actExportToWordDocx", 0xF103E }, // file-word-outline
    { "actBackup", 0xF006F }, // backup-restore
    { "actLocateBackupArchive", 0xF07B9 }, // folder-zip-outline
    { "actExportToPdf", 0xF0226 }, // file-pdf-box
    { "actAbsPathsRel", 0xF0339 }, // link-variant
    { "actMindMapView", 0xF199C }, // sitemap-outline
    { "actOutlineView", 0xF027A }, // format-list-bulleted-type
    { "actMoveUpSelected", 0xF09C7 }, // arrow-up-bold-outline
    { "actMoveDownSelected", 0xF09BF }, // arrow-down-bold-outline
    { "actInsertDateTime", 0xF16E1 }, // calendar-clock-outline
    { "actSplitAndImportWordDocOutline", 0xF13D2 }, // file-tree-outline
    { "actTags", 0xF12F7 }, // tag-multiple-outline
    { "actEditText", 0xF0CB6 }, // pencil-outline
    { "actEditUndo", 0xF054C }, // undo
    { "actEditRedo", 0xF044E }, // redo
    { "actEditCut", 0xF0190 }, // content-cut
    { "actEditCopy", 0xF018F }, // content-copy
    { "actEditPaste", 0xF0192 }, // content-paste
    { "actEditPasteAsText", 0xF0A38 }, // clipboard-text-outline
    { "actEditPasteAsImage", 0xF1B46 }, // image-plus-outline
    { "actEditPasteAsHyperlink", 0xF0CFA }, // clipboard-arrow-right-outline
    { "actEditPasteAsAttach", 0xF1AC9 }, // paperclip-plus
    { "actEditPasteAsNotes", 0xF039D }, // note-plus-outline
    { "actEditSelectAll", 0xF0486 }, // select-all
    { "actEditFilter", 0xF0233 }, // filter-outline
    { "actEditFind", 0xF0349 }, // magnify
    { "actEditFindNext", 0xF13B8 }, // text-search
    { "actEditDeleteSelected", 0xF09E7 }, // delete-outline
    { "actViewZoomIn", 0xF06ED }, // magnify-plus-outline
    { "actViewZoomOut", 0xF06EC }, // magnify-minus-outline
    { "actBrowseBack", 0xF004D }, // arrow-left
    { "actBrowseForward", 0xF0054 }, // arrow-right
    { "actViewSaveDesktop", 0xF1948 }, // view-dashboard-edit-outline
    { "actViewDeleteDesktop", 0xF0C62 }, // delete-sweep-outline
    { "actViewToggleLeftSidebars", 0xF10AA }, // dock-left
    { "actViewToggleRightSidebars", 0xF10AB }, // dock-right
    { "actViewToggleFullScreen", 0xF0293 }, // fullscreen
    { "actViewShowPanBtn", 0xF0BB4 }, // pan
    { "actViewSetFloatingAddRemoveBtnsSize", 0xF0A68 }, // resize
    { "actViewShowFloatingAddRemoveBtns", 0xF0993 }, // plus-minus-box
    { "actViewHomemap", 0xF06A1 }, // home-outline
    { "actViewWelcomePage", 0xF0A1D }, // view-dashboard-outline
    { "actViewShowTaskRelationInMap", 0xF0D3D }, // transit-connection-variant
    { "actViewShowTaskInfoInMap", 0xF0C44 }, // calendar-check-outline
    { "actShowProjectFolder", 0xF0255 }, // folder-multiple-outline
    { "actFoldingShowLevel1", 0xF03A6 }, // numeric-1-box-outline
    { "actFoldingShowLevel2", 0xF03A9 }, // numeric-2-box-outline
    { "actFoldingShowLevel3", 0xF03AC }, // numeric-3-box-outline
    { "actFoldingShowAllLevel", 0xF004C }, // arrow-expand-all
    { "actFoldingToggle", 0xF054F }, // unfold-more-horizontal
    { "actNavGotoCentralTopic", 0xF04FE }, // target
    { "actNavGotoLastTopic", 0xF02DA }, // history
    { "actNavShowLevel1BaseOnSelected", 0xF03A6 }, // numeric-1-box-outline
    { "actNavShowLevel2BaseOnSelected", 0xF03A9 }, // numeric-2-box-outline
    { "actNavShowLevel3BaseOnSelected", 0xF03AC }, // numeric-3-box-outline
    { "actNavShowAllLevelBaseOnSelected", 0xF004C }, // arrow-expand-all
    { "actNavToggleExpandingBaseOnSelected", 0xF054F }, // unfold-more-horizontal
    { "actNavFocusMap", 0xF02F1 }, // image-filter-center-focus
    { "actInsertSubTopic", 0xF060D }, // subdirectory-arrow-right
    { "actInsertSubtopicForMouseNearTopic", 0xF060D }, // subdirectory-arrow-right
    { "actInsertRightSubtopicForMouseNearTopic", 0xF060D }, // subdirectory-arrow-right
    { "actInsertLeftSubtopicForMouseNearTopic", 0xF060C }, // subdirectory-arrow-left
    { "actInsertMultiSubTopics", 0xF0412 }, // playlist-plus
    { "actInsertTopicBefore", 0xF04F4 }, // table-row-plus-before
    { "actInsertTopicAfter", 0xF04F3 }, // table-row-plus-after
    { "actInsertParentTopic", 0xF160E }, // family-tree
    { "actInsertFloatingText", 0xF0284 }, // format-text
    { "actInsert_StartInsertFloatingText", 0xF0284 }, // format-text
    { "actInsert_StartInsertFloatTopic", 0xF065F }, // shape-rectangle-plus
    { "actInsertFloatTopic", 0xF065F }, // shape-rectangle-plus
    { "actInsertAnnotation", 0xF0189 }, // comment-text-outline
    { "actInsertRelationStraight", 0xF055E }, // vector-line
    { "actInsertRelation", 0xF0559 }, // vector-curve
    { "actInsertBoundary", 0xF0F82 }, // select-group
    { "actInsertLinkedMap", 0xF1178 }, // file-link-outline
    { "actInsertSaveSubtopicsAsLinkMap", 0xF102E }, // file-export-outline
    { "actInsertSubtopicsFromLinkedMap", 0xF0645 }, // file-tree
    { "actInsertTask", 0xF00F3 }, // calendar-plus
    { "actInsertTaskForMouseNearTopic", 0xF00F3 }, // calendar-plus
    { "actInsertRightTaskForMouseNearTopic", 0xF00F3 }, // calendar-plus
    { "actInsertLeftTaskForMouseNearTopic", 0xF00F3 }, // calendar-plus
    { "actInsertResource", 0xF0801 }, // account-plus-outline
    { "actInsertResourceForMouseNearTopic", 0xF0801 }, // account-plus-outline
    { "actInsertLeftResourceForMouseNearTopic", 0xF0801 }, // account-plus-outline
    { "actInsertRightResourceForMouseNearTopic", 0xF0801 }, // account-plus-outline
    { "actTopicIconGroups", 0xF01F2 }, // emoticon-outline
    { "actTopicClearIcons", 0xF1CB7 }, // emoticon-remove-outline
    { "actTopicDeleteSelectedIcon", 0xF015A }, // close-circle-outline
    { "actTopicNotes", 0xF11D7 }, // note-text-outline
    { "actTopicClearNotes", 0xF1652 }, // note-remove-outline
    { "actTopicImgFromLib", 0xF02EF }, // image-multiple-outline
    { "actTopicImgFromFile", 0xF0EB0 }, // file-image-outline
    { "actTopicClearImage", 0xF11D1 }, // image-off-outline
    { "actTopicResetImgSize", 0xF0C8D }, // image-size-select-actual
    { "actTopicDrawImage", 0xF0F49 }, // draw
    { "actTopicAttachment", 0xF03E2 }, // paperclip
    { "actTopicShowAttachments", 0xF0066 }, // attachment
    { "actTopicHyperlink", 0xF0C94 }, // link-plus
    { "actTopicOpenDefaultLink", 0xF03CC }, // open-in-new
    { "actTopicShowHyperlinks", 0xF0339 }, // link-variant
    { "actTopicTaskInfo", 0xF08A7 }, // calendar-edit
    { "actTopicResource", 0xF0FFB }, // account-edit-outline
    { "actTopicOthers", 0xF01D8 }, // dots-horizontal
    { "actTopicEmailRes", 0xF1870 }, // email-fast-outline
    { "actFormatNumbering", 0xF027B }, // format-list-numbered
    { "actTextLeftAlign", 0xF0262 }, // format-align-left
    { "actTextCenterAlign", 0xF0260 }, // format-align-center
    { "actTextRightAlign", 0xF0263 }, // format-align-right
    { "actFormatFillColor", 0xF0266 }, // format-color-fill
    { "actFormatLineColor", 0xF00C9 }, // border-color
    { "actFormatFontColor", 0xF069E }, // format-color-text
    { "actFormatPainter", 0xF027C }, // format-paint
    { "actFormatBold", 0xF0264 }, // format-bold
    { "actFormatItalic", 0xF0277 }, // format-italic
    { "actFormatUnderline", 0xF0287 }, // format-underline
    { "actFormatStrike", 0xF0281 }, // format-strikethrough-variant
    { "actFormatMapProperties", 0xF0E0C }, // palette-outline
    { "actFormatAlignVertically", 0xF11C6 }, // align-vertical-center
    { "actFormatCenterMap", 0xF01A3 }, // crosshairs
    { "actFormatResetTopicsPositions", 0xF099B }, // restore
    { "actFormatArrowStyles", 0xF0443 }, // ray-start-arrow
    { "actFormatReversChildOrder", 0xF04E2 }, // swap-vertical
    { "actFormatShowHintForTopicFormatToolbar", 0xF06D6 }, // format-font
    { "actToolCheckSpell", 0xF04C6 }, // spellcheck
    { "actToolCustomize", 0xF1542 }, // tune-variant
    { "actToolOptions", 0xF08BB }, // cog-outline
    { "actToolSetTopicRelationStyle", 0xF1225 }, // vector-polyline-edit
    { "actToolMouseTool", 0xF01BF }, // cursor-default-outline
    { "actToolHandTool", 0xF182D }, // hand-back-right-outline
    { "actExportPPT", 0xF1035 }, // file-powerpoint-outline
    { "actExportXls", 0xF102D }, // file-excel-outline
    { "actExportOdt", 0xF09EE }, // file-document-outline
    { "actExportOds", 0xF0C7F }, // file-table-outline
    { "actExportDoc", 0xF103E }, // file-word-outline
    { "actExportHtml", 0xF031D }, // language-html5
    { "actExportPDF", 0xF0226 }, // file-pdf-box
    { "actExportTxt", 0xF09ED }, // text-box-outline
    { "actHelpContents", 0xF14F7 }, // book-open-variant
    { "actHelpIntro", 0xF040D }, // play-circle-outline
    { "actHelpOnlineQuickStart", 0xF14DF }, // rocket-launch-outline
    { "actHelpAbout", 0xF02FD }, // information-outline
    { "actHelpTutorial", 0xF0BDC }, // video-outline
    { "actHelpOnlineHelp", 0xF087E }, // lifebuoy
    { "actHelpFeedback", 0xF173E }, // message-reply-text-outline
    { "actHelpCheckUpdate", 0xF06B0 }, // update
    { "actHelpUpdaterProxySettings", 0xF048D }, // server-network
    { "actHelpTellFriend", 0xF1514 }, // share-variant-outline
    { "actHelpWebsite", 0xF059F }, // web
    { "actHelpSubscribeNewsLetter", 0xF1004 }, // newspaper-variant-outline
    { "actImgLeft", 0xF061F }, // format-horizontal-align-left
    { "actImgRight", 0xF0620 }, // format-horizontal-align-right
    { "actImgTop", 0xF0623 }, // format-vertical-align-top
    { "actImgBottom", 0xF0621 }, // format-vertical-align-bottom
    { "actShapeNoFrame", 0xF08A4 }, // border-none-variant
    { "actShapeUnderline", 0xF08A2 }, // border-bottom-variant
    { "actShapeRectangle", 0xF0E5F }, // rectangle-outline
    { "actShapeRoundedRect", 0xF14FC }, // square-rounded-outline
    { "actShapeEllipse", 0xF0EA1 }, // ellipse-outline
    { "actShapeRound", 0xF0766 }, // circle-outline
    { "actLinkStraightLine", 0xF055E }, // vector-line
    { "actLinkCurvedLine", 0xF0559 }, // vector-curve
    { "actAngledLine", 0xF0561 }, // vector-polyline
    { "act90AngledLine", 0xF17A9 }, // arrow-right-bottom
    { "actStraightTaper", 0xF0E00 }, // slope-uphill
    { "actCurvedTaper", 0xF0FA7 }, // chart-bell-curve-cumulative
    { "miArrowStyle0", 0xF0374 }, // minus
    { "miArrowStyle1", 0xF0054 }, // arrow-right
    { "miArrowStyle2", 0xF004D }, // arrow-left
    { "miArrowStyle3", 0xF0E73 }, // arrow-left-right
    { "miExportJpg", 0xF0225 }, // file-jpg-box
    { "miExportPng", 0xF0E2D }, // file-png-box
    { "miExportGif", 0xF0D78 }, // file-gif-box
    { "miExportBmp", 0xF0EB0 }, // file-image-outline
    { "miExportRtf", 0xF09EE }, // file-document-outline
    { "actNextTab", 0xF0736 }, // arrow-right-bold-box-outline
    { "actPrevTab", 0xF0733 }, // arrow-left-bold-box-outline
    { "actRestoreMainForm", 0xF05B2 }, // window-restore
    { "miHelpTranslate", 0xF05CA }, // translate
    { "miFontColorDefault", 0xF069E }, // format-color-text
    { "miFontColorMore", 0xF0E0C }, // palette-outline
    { "miLineColorDefault", 0xF00C9 }, // border-color
    { "miLineColorMore", 0xF0E0C }, // palette-outline
    { "miFillColorTransparent", 0xF013A }, // checkerboard
    { "miFillColorMore", 0xF0E0C }, // palette-outline
    { "tiFileNew", 0xF0EED }, // file-plus-outline
    { "tiFrameType", 0xF0832 }, // shape-outline
    { "tiChildLine", 0xF0561 }, // vector-polyline
    { "tiArrowStyle", 0xF0443 }, // ray-start-arrow
    { "tiImagePosition", 0xF160D }, // image-text
    { "tiRelation", 0xF0559 }, // vector-curve
    { "tiViewType", 0xF06D0 }, // eye-outline
    { "tiImage", 0xF0976 }, // image-outline
    { "submiFileNew", 0xF0EED }, // file-plus-outline
    { "miFileMruList", 0xF02DA }, // history
    { "submiFileImport", 0xF02FA }, // import
    { "submiPasteSpecial", 0xF0192 }, // content-paste
    { "submiToolbars", 0xF09AD }, // toolbox-outline
    { "submiDesktop", 0xF1489 }, // view-dashboard-variant-outline
    { "submiThemes", 0xF050E }, // theme-light-dark
    { "submiLangs", 0xF05CA }, // translate
    { "submiZoom", 0xF0349 }, // magnify
    { "submiTopicImage", 0xF0976 }, // image-outline
    { "submiOpenedMaps", 0xF04E9 }, // tab

};
// clang-format on

// Families of commands named by a prefix and a number or id.
const TCmdIconRow CmdIconPrefixes[] = {
    { "miZoom", 0xF0349 }, // magnify
    { "actLanguage_", 0xF05CA }, // translate
};

const QHash<QString, int>& CmdIconTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const TCmdIconRow& r : CmdIconRows)
            t.insert(QString::fromLatin1(r.Name), r.Code);
        return t;
    }();
    return table;
}

QString CmdIconFamily()
{
    TmtIconFont::Register();
    return TmtIconFontImageList::ResolveFamily(QString::fromLatin1(IconFontDesktopName));
}

QColor CmdIconColor(QIcon::Mode aMode)
{
    const QPalette pal = QApplication::palette();
    switch (aMode) {
    case QIcon::Disabled:
        return pal.color(QPalette::Disabled, QPalette::ButtonText);
    case QIcon::Selected:
        return pal.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return pal.color(QPalette::Active, QPalette::ButtonText);
    }
}

// Draws the glyph fresh for every size, scale and palette asked.
class TCmdGlyphEngine : public QIconEngine {
public:
    explicit TCmdGlyphEngine(int aCode, const QColor& aBar = QColor(), bool aNoColor = false)
        : FCode(aCode)
        , FBar(aBar)
        , FNoColor(aNoColor)
    {
    }
    QIconEngine* clone() const override { return new TCmdGlyphEngine(FCode, FBar, FNoColor); }
    QString key() const override { return QStringLiteral("brcGlyph"); }
    bool isNull() override { return FCode == 0; }
    QSize actualSize(const QSize& aSize, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(aSize.width(), aSize.height());
        return { side, side };
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }

    QPixmap pixmap(const QSize& aSize, QIcon::Mode aMode, QIcon::State) override
    {
        return Draw(qMin(aSize.width(), aSize.height()), aMode, 1.0);
    }

    QPixmap scaledPixmap(const QSize& aSize, QIcon::Mode aMode, QIcon::State, qreal aScale) override
    {
        // aSize is in device pixels already.
        return Draw(qMin(aSize.width(), aSize.height()), aMode, aScale);
    }

    void paint(QPainter* aPainter, const QRect& aRect, QIcon::Mode aMode, QIcon::State) override
    {
        const qreal dpr = aPainter->device() ? aPainter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(aRect.width(), aRect.height());
        const QPixmap pm = Draw(qRound(side * dpr), aMode, dpr);
        const QRect target(
            aRect.x() + (aRect.width() - side) / 2, aRect.y() + (aRect.height() - side) / 2, side, side);
        aPainter->drawPixmap(target, pm);
    }

private:
    // The glyph; with a colour bar, the glyph over a bar of that colour (a
    // crossed white bar for no colour).
    QPixmap Draw(int aSize, QIcon::Mode aMode, qreal aDpr) const
    {
        const QColor ink = CmdIconColor(aMode);
        if (!FBar.isValid() && !FNoColor)
            return TmtCommandIcons::Render(FCode, aSize, ink, aDpr);
        if (aSize <= 0)
            return QPixmap();
        const int barH = qMax(3, aSize / 5);
        const int glyphSide = aSize - barH;
        QPixmap pm(aSize, aSize);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            const QPixmap glyph = TmtCommandIcons::Render(FCode, glyphSide, ink);
            p.drawPixmap((aSize - glyphSide) / 2, 0, glyph);
            const QRect bar(1, aSize - barH, aSize - 2, barH);
            QColor fill = FNoColor ? QColor(Qt::white) : FBar;
            if (aMode == QIcon::Disabled)
                fill.setAlpha(90);
            p.fillRect(bar, fill);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(bar.adjusted(0, 0, -1, -1));
            if (FNoColor)
                p.drawLine(bar.bottomLeft(), bar.topRight());
        }
        pm.setDevicePixelRatio(aDpr);
        return pm;
    }

    int FCode;
    QColor FBar;
    bool FNoColor;
};

} // namespace

int TmtCommandIcons::Glyph(const QString& aName)
{
    if (const auto it = CmdIconTable().constFind(aName); it != CmdIconTable().constEnd())
        return *it;
    for (const TCmdIconRow& r : CmdIconPrefixes)
        if (aName.startsWith(QLatin1String(r.Name)) && aName.size() > int(qstrlen(r.Name)))
            return r.Code;
    return 0;
}

QIcon TmtCommandIcons::Icon(int aCode)
{
    if (aCode == 0)
        return QIcon();
    return QIcon(new TCmdGlyphEngine(aCode));
}

QIcon TmtCommandIcons::IconFor(const QString& aName) { return Icon(Glyph(aName)); }

QIcon TmtCommandIcons::IconWithColorBar(int aCode, const QColor& aBar, bool aNoColor)
{
    if (aCode == 0)
        return QIcon();
    return QIcon(new TCmdGlyphEngine(aCode, aBar, aNoColor));
}

QPixmap TmtCommandIcons::Render(int aCode, int aSize, const QColor& aColor, qreal aDpr)
{
    if (aSize <= 0)
        return QPixmap();
    const QString key = QStringLiteral("brcGlyph_%1_%2_%3_%4")
                            .arg(aCode, 0, 16)
                            .arg(aSize)
                            .arg(aColor.rgba(), 0, 16)
                            .arg(aDpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(CmdIconFamily());
        font.setPixelSize(aSize);
        font.setStyleStrategy(QFont::NoFontMerging);
        p.setFont(font);
        p.setPen(aColor);
        const char32_t glyph = char32_t(aCode);
        p.drawText(QRect(0, 0, aSize, aSize), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    }
    pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(aDpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

int TmtCommandIcons::ToolbarIconSize() { return TmtFormSupport::ScaleControlSize(22); }

QString TmtCommandIcons::ToolTip(const QAction* aAction)
{
    if (!aAction)
        return QString();
    QString caption = aAction->text();
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    QString tip = caption;
    const QKeySequence key = aAction->shortcut();
    if (!key.isEmpty() && !caption.contains(QLatin1Char('(')))
        tip += QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
    // A hint of its own goes on a second line.
    const QString hint = aAction->toolTip();
    if (!hint.isEmpty() && hint != caption && !caption.contains(hint))
        tip += QLatin1Char('\n') + hint;
    return tip;
}

void TmtCommandIcons::Apply(TfrmActions* aActions)
{
    if (!aActions)
        return;
    for (const TmtActionSpec& s : aActions->Specs())
        if (QAction* a = aActions->Action(s.Name); a && a->icon().isNull())
            a->setIcon(IconFor(s.Name));
}

QStringList TmtCommandIcons::Missing(const TfrmActions* aActions)
{
    QStringList missing;
    if (aActions)
        for (const TmtActionSpec& s : aActions->Specs())
            if (Glyph(s.Name) == 0)
                missing << s.Name;
    return missing;
}
