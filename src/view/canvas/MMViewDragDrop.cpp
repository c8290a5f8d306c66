// TfrmMMView: things dragged in from other programs (files, links, text). A
// drop on a topic adds to that topic; a drop on empty canvas creates floating
// topics at the mouse. Everything goes through the controller, one undoable
// step per drop. Dropped file names only ever become links, attachments or
// pictures: nothing dropped is opened or run.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtControllerU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzFileUtils.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "platform/mtScreenDpi.h"
#include "view/canvas/mtMapCanvas.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int DropHintSeconds = 6;

// The dropped items: one caption and one property (path, address or text
// line) per item, and how they are attached.
struct TmtDropData {
    // Captions and Props run in parallel: entry i of both describes the same item, so they must be
    // filled together.
    QStringList Captions;
    QStringList Props;
    TmmTopicProp AttachAs = tpLink;
    bool IsFiles = false;
};

QStringList TextLines(const QString& aText)
{
    // "\r\n" stands first in the pattern so that it counts as one break. "a\r\n\r\nb\r\n" gives
    // "a", "" and "b": empty lines at the end are dropped, those in between stay.
    QStringList lines = aText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Local files first, then links, then text; False for nothing usable.
bool ReadDropData(const QMimeData* aData, TmtDropData& aOut)
{
    if (!aData)
        return false;
    if (aData->hasUrls()) {
        const QList<QUrl> urls = aData->urls();
        bool allLocal = !urls.isEmpty();
        for (const QUrl& u : urls)
            allLocal = allLocal && u.isLocalFile();
        // One address that is not a local file makes the whole drop a list of links, local files
        // included. AttachAs keeps its default tpLink in both cases.
        if (allLocal) {
            aOut.IsFiles = true;
            for (const QUrl& u : urls) {
                const QString path = u.toLocalFile();
                aOut.Props << path;
                aOut.Captions << QFileInfo(path).fileName();
            }
            return true;
        }
        // Links: the title (the text that came along, when it differs) or the address.
        const QStringList titles = aData->hasText() ? TextLines(aData->text()) : QStringList();
        for (qsizetype i = 0; i < urls.size(); ++i) {
            const QString link = urls[i].toString();
            aOut.Props << link;
            // Titles are matched to the links by position; a link beyond the last text line, or
            // with a blank one, shows its address.
            const QString title = i < titles.size() ? titles[i].trimmed() : QString();
            aOut.Captions << (title.isEmpty() || title == link ? link : title);
        }
        return !aOut.Props.isEmpty();
    }
    if (aData->hasText()) {
        // Plain text has nothing to attach; each line serves as both caption and property, and
        // tpNone is what tells it from links later on.
        aOut.AttachAs = tpNone;
        aOut.Props = TextLines(aData->text());
        aOut.Captions = aOut.Props;
        return !aOut.Props.isEmpty();
    }
    return false;
}

QString DropHintKey(const QMimeData* aData)
{
    // Reads the data just as the drop will, so that the hint names what would really happen. An
    // empty key means that there is nothing to hint at.
    TmtDropData d;
    if (!ReadDropData(aData, d))
        return QString();
    if (d.IsFiles) {
        QString image;
        return FindFirstImageFile(d.Props, image) ? QStringLiteral("s_DropImgFileHint")
                                                  : QStringLiteral("s_DropFileHint");
    }
    return d.AttachAs == tpNone ? QStringLiteral("s_DropTextHint") : QStringLiteral("s_DropLinkHint");
}

// The inbox that notes dragged from this program's inbox sidebar belong to;
// nullptr for any other data.
IInboxForm* InboxOf(const QMimeData* aData)
{
    if (!aData || !aData->hasFormat(QString::fromLatin1(InboxNotesMimeType)))
        return nullptr;
    IAppSidebars* sidebars = TmtApp::Instance().Services().Sidebars;
    return sidebars ? sidebars->InboxForm() : nullptr;
}

} // namespace

bool TfrmMMView::ExternalDragOver() const { return FExternalDragOver; }

// Decides whether the canvas takes part in this drag. FExternalDragOver is set only here, and
// CanvasDragMove and CanvasDrop refuse the event without it.
void TfrmMMView::CanvasDragEnter(QDragEnterEvent* aEvent)
{
    TmtDropData d;
    const bool inbox = InboxOf(aEvent->mimeData()) != nullptr;
    // Inbox notes are taken by their own format, even if they carry neither addresses nor text.
    if (!CurrMindMap() || (!inbox && !ReadDropData(aEvent->mimeData(), d))) {
        aEvent->ignore();
        return;
    }
    FExternalDragOver = true;
    UpdateFloatingButtons(TFloatingBtnsRefresh::HideAll);
    const QString key = DropHintKey(aEvent->mimeData());
    if (!key.isEmpty())
        if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
            g->ShowInfo(GetLangStr(key), QString(), DropHintSeconds);
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
    UpdateExternalDragTarget(aEvent->position().toPoint());
}

void TfrmMMView::CanvasDragMove(QDragMoveEvent* aEvent)
{
    if (!FExternalDragOver) {
        aEvent->ignore();
        return;
    }
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
    UpdateExternalDragTarget(aEvent->position().toPoint());
}

// Marks on the map where a drop would land, either a topic or a free position. CanvasDrop,
// DropInboxNotes and ApplyDrop read the target back from the map, not from the event.
void TfrmMMView::UpdateExternalDragTarget(const QPoint& aViewportPos)
{
    TMindMap* map = CurrMindMap();
    if (!map)
        return;
    const QPoint pt = FScrollBox->ViewportToPage(aViewportPos);
    // From viewport pixels to page pixels, then to inches at the current zoom, the unit the map is
    // measured in.
    const TFloatPoint p = TmtHelperGeo::ScreenToInch(FZoomRate, pt.x(), pt.y());
    const TFloatPoint size = GetAppSetting().VirtualTopicSize;
    // A rectangle of a new topic's size around the mouse, 0.05 wider on each side. With the mouse
    // at (5, 3) and a size of 2 by 1 it runs from (3.95, 2.45) to (6.05, 3.55). A topic it touches
    // becomes the target, so a floating topic is not put on top of another.
    const TFloatRect r { p.X - size.X / 2 - 0.05f, p.Y - size.Y / 2 - 0.05f, p.X + size.X / 2 + 0.05f,
        p.Y + size.Y / 2 + 0.05f };
    TmtUpdateScope scope(map);
    if (TmmTopic* t = map->GetTopicIntersectWithRect(r)) {
        // Topic and position exclude each other: setting one empties the other, or a drop could
        // find a stale target.
        map->EmptyExternalDragOverPos();
        map->SetExternalDragOverTopic(t);
    } else {
        map->SetExternalDragOverPos(p);
        map->SetExternalDragOverTopic(nullptr);
    }
}

// Ends the drag and empties both targets. Calling it twice does no harm, which CanvasDrop relies
// on.
void TfrmMMView::ClearExternalDrag()
{
    FExternalDragOver = false;
    if (TMindMap* map = CurrMindMap()) {
        TmtUpdateScope scope(map);
        map->SetExternalDragOverTopic(nullptr);
        map->EmptyExternalDragOverPos();
    }
}

void TfrmMMView::CanvasDragLeave(QDragLeaveEvent* aEvent)
{
    aEvent->accept();
    ClearExternalDrag();
}

// Carries out the drop in a fixed order: target first, then inbox notes, then other data. On each
// way out, exceptions included, the drag state is cleared, so no target mark stays on the map.
void TfrmMMView::CanvasDrop(QDropEvent* aEvent)
{
    TMindMap* map = CurrMindMap();
    if (!map || !FExternalDragOver) {
        aEvent->ignore();
        ClearExternalDrag();
        return;
    }
    try {
        // The mouse may have moved since the last move event, so the target is taken from the drop
        // itself.
        UpdateExternalDragTarget(aEvent->position().toPoint());
        // Asked before ReadDropData, since notes that also carry text would otherwise land as
        // plain text and never leave the inbox.
        if (IInboxForm* inbox = InboxOf(aEvent->mimeData())) {
            // Inbox notes: a move unless Ctrl is held (the inbox then keeps them).
            QList<qint64> ids;
            QStringList texts;
            const bool copy = aEvent->modifiers() & Qt::ControlModifier;
            if (!inbox->ReadInboxNoteDragData(aEvent->mimeData(), ids, texts)) {
                aEvent->ignore();
                ClearExternalDrag();
                return;
            }
            aEvent->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            aEvent->accept();
            // Notes leave the inbox only once they are in the map: if the drop fails or the user
            // declines, DropInboxNotes returns false and they stay.
            if (DropInboxNotes(map, texts) && !copy)
                inbox->RemoveNotesFromInbox(ids);
            ClearExternalDrag();
            TakeKeysAfterDrop(); // inbox cards come from this program only
            return;
        }
        TmtDropData d;
        if (ReadDropData(aEvent->mimeData(), d)) {
            // The source keeps its data: a drop here is always a copy.
            aEvent->setDropAction(Qt::CopyAction);
            aEvent->accept();
            ApplyDrop(map, d.Captions, d.Props, d.AttachAs, d.IsFiles, aEvent->modifiers());
            // Qt gives a source only for a drag that began in this program; after a drop from
            // another program the focus is left where it is.
            if (aEvent->source())
                TakeKeysAfterDrop();
        } else {
            aEvent->ignore();
        }
    } catch (...) {
        ClearExternalDrag();
        throw;
    }
    ClearExternalDrag();
}

void TfrmMMView::TakeKeysAfterDrop()
{
    if (!FScrollBox)
        return;
    // Keyboard focus takes effect only in the active window, so the window is activated first.
    if (QWidget* w = FScrollBox->window(); w && !w->isActiveWindow())
        w->activateWindow();
    FScrollBox->setFocus(Qt::OtherFocusReason);
}

bool TfrmMMView::DropInboxNotes(TMindMap* aMap, const QStringList& aTexts)
{
    // The target is copied out before ClearExternalDrag empties it. Clearing comes before the
    // question below, so the mark is gone while the user answers.
    TmmTopic* topic = aMap->GetExternalDragOverTopic();
    const bool onCanvas = !topic && !aMap->IsExternalDragOverPosEmpty();
    const TFloatPoint p = aMap->GetExternalDragOverPos();
    ClearExternalDrag();
    TmtApp& app = TmtApp::Instance();
    if (topic) {
        // The user picks what the notes become: subtopics, topic notes or document text. Any other
        // answer returns false and changes nothing.
        switch (app.Links().AskUserInboxNoteDropAsPropType(topic)) {
        case tpText:
            // The drop topic becomes the single selection before the subtopics are added below it.
            aMap->SelectSingleGlyph(topic);
            return app.Edits().InsertMultiSubtopicsByInboxNoteList(aTexts, topic, nullptr);
        case tpNotes:
            app.Links().AppendInboxNotesToTopicNotes(topic, aTexts);
            return true;
        case tpDocContent:
            app.Links().AppendInboxNotesToTopicDocument(topic, aTexts);
            return true;
        default:
            return false;
        }
    }
    if (!onCanvas)
        return false;
    const TFloatPoint size = GetAppSetting().VirtualTopicSize;
    // The insert position is the top left corner, so half a topic is taken off to centre it on the
    // mouse: (5, 3) with a size of 2 by 1 gives (4, 2.5).
    return app.Edits().InsertFloatingTopicList(
        p.X - size.X / 2, p.Y - size.Y / 2, aTexts, QStringList(), tpNone, false, false);
}

// Turns the dropped items into edits according to target and keys. On a topic, Ctrl makes
// subtopics instead of adding to the topic itself. Shift makes files attachments, and has no
// effect on links or text. Alt switches off forceImage, which attachments added to the topic
// itself don't use.
void TfrmMMView::ApplyDrop(TMindMap* aMap, const QStringList& aCaptions, const QStringList& aProps,
    TmmTopicProp aAttachAs, bool aIsFiles, Qt::KeyboardModifiers aMods)
{
    TmtApp& app = TmtApp::Instance();
    TmtUpdateScope scope(aMap);
    const bool ctrl = aMods & Qt::ControlModifier;
    const bool forceImage = !(aMods & Qt::AltModifier);
    TmmTopicProp attachAs = aAttachAs;
    if (aIsFiles && (aMods & Qt::ShiftModifier))
        attachAs = tpAttachment;
    // The calls below are not handed the topic, and SetShapeText is pointed to it by
    // ctExternalDragOver; the target must therefore stay set on the map until they return.
    // CanvasDrop clears it only afterwards.
    if (aMap->GetExternalDragOverTopic()) {
        if (ctrl)
            app.Edits().InsertSubTopicList(aCaptions, aProps, attachAs, false, forceImage);
        else if (attachAs == tpAttachment)
            app.Links().AddAttachmentList(aCaptions, aProps, false, true, false);
        else if (attachAs == tpLink)
            app.Links().AddHyperlinkList(aCaptions, aProps, false, true, forceImage);
        else
            app.Format().SetShapeText(aProps.join(QLatin1Char('\n')), ctExternalDragOver);
        return;
    }
    const TFloatPoint p = aMap->GetExternalDragOverPos();
    // Neither a topic nor a position is marked, so there is no place to insert at.
    if (aMap->IsExternalDragOverPosEmpty())
        return;
    const TFloatPoint size = GetAppSetting().VirtualTopicSize;
    app.Edits().InsertFloatingTopicList(
        p.X - size.X / 2, p.Y - size.Y / 2, aCaptions, aProps, attachAs, false, forceImage);
}
