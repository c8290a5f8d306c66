#include "panels/imagelib/mtThumbnailViewU.h"
#include "kz/widgets/KzUiUtils.h"

#include "panels/imagelib/mtLibraryFoldersU.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <algorithm>
#include <vector>

// The cells and their thumbnails. A cell's thumbnail is asked for when the
// view first wants its picture; the job runs on the model's pool and hands the
// picture back through the event loop, tagged with the generation of the
// content, so that pictures of a previous folder are dropped.
class TmtThumbnailModel : public QAbstractListModel {
public:
    enum TState { tsNone, tsLoading, tsDone, tsFailed };
    struct TItem {
        QString File;
        QImage Thumb;
        TState State = tsNone;
    };

    TmtThumbnailModel(TmtThumbnailView* aView, TmtThumbnailView::TLoader aLoader)
        : QAbstractListModel(aView)
        , FView(aView)
        , FLoader(std::move(aLoader))
    {
        FPool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    }

    ~TmtThumbnailModel() override
    {
        // No job may outlive the model: drop the waiting ones, wait for the rest.
        FPool.clear();
        FPool.waitForDone();
    }

    void SetFiles(const QStringList& aFiles)
    {
        beginResetModel();
        ++FGeneration;
        FPool.clear();
        FItems.clear();
        FItems.reserve(size_t(aFiles.size()));
        for (const QString& f : aFiles)
            FItems.push_back(TItem { f, QImage(), tsNone });
        FLoading = 0;
        endResetModel();
    }

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override
    {
        return aParent.isValid() ? 0 : int(FItems.size());
    }

    QVariant data(const QModelIndex& aIndex, int aRole) const override
    {
        if (!aIndex.isValid() || aIndex.row() >= int(FItems.size()))
            return {};
        const TItem& item = FItems[size_t(aIndex.row())];
        switch (aRole) {
        case Qt::DecorationRole:
            if (item.State == tsNone)
                const_cast<TmtThumbnailModel*>(this)->Request(aIndex.row());
            return item.Thumb;
        case Qt::ToolTipRole:
            return FView->FHintProvider ? FView->FHintProvider(item.File)
                                        : QFileInfo(item.File).completeBaseName();
        case Qt::AccessibleTextRole:
            return QFileInfo(item.File).fileName();
        case Qt::UserRole: // the picture could not be read
            return item.State == tsFailed;
        default:
            return {};
        }
    }

    const std::vector<TItem>& Items() const { return FItems; }
    bool Idle() const { return FLoading == 0; }

private:
    void Request(int aRow)
    {
        TItem& item = FItems[size_t(aRow)];
        item.State = tsLoading;
        ++FLoading;
        const int padded = std::max(1, FView->CellSize() - 2);
        const QSize maxSize(padded, padded);
        const int generation = FGeneration;
        const QString file = item.File;
        TmtThumbnailView::TLoader loader = FLoader;
        FPool.start([=, this] {
            QImage thumb;
            try {
                thumb = loader(file, maxSize);
                if (!thumb.isNull() && (thumb.width() > maxSize.width() || thumb.height() > maxSize.height()))
                    thumb = thumb.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            } catch (...) {
                thumb = QImage(); // an unreadable file
            }
            // The model waits for its jobs before it goes, so "this" is alive here.
            QMetaObject::invokeMethod(
                this, [this, generation, aRow, thumb] { Deliver(generation, aRow, thumb); },
                Qt::QueuedConnection);
        });
    }

    void Deliver(int aGeneration, int aRow, const QImage& aThumb)
    {
        if (aGeneration != FGeneration || aRow >= int(FItems.size()))
            return;
        --FLoading;
        TItem& item = FItems[size_t(aRow)];
        item.Thumb = aThumb;
        item.State = aThumb.isNull() ? tsFailed : tsDone;
        const QModelIndex idx = index(aRow);
        Q_EMIT dataChanged(idx, idx, { Qt::DecorationRole });
        if (item.State == tsFailed)
            Q_EMIT FView->LoadFailed(item.File);
    }

    TmtThumbnailView* FView;
    TmtThumbnailView::TLoader FLoader;
    std::vector<TItem> FItems;
    int FGeneration = 0;
    int FLoading = 0;
    QThreadPool FPool;
};

namespace {

// Paints a cell: the background, the hot and selected frames, the picture
// centred. No caption.
class TThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit TThumbnailDelegate(TmtThumbnailView* aView)
        : QStyledItemDelegate(aView)
        , FView(aView)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(FView->CellSize(), FView->CellSize());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        const QRect r = aOption.rect;
        const QPalette& pal = aOption.palette;
        const bool selected = aOption.state & QStyle::State_Selected;
        const bool hot = aIndex.row() == FView->HotRow();
        p->save();
        p->fillRect(r, selected ? pal.color(QPalette::Highlight).lighter(160) : pal.color(QPalette::Base));
        const QImage thumb = aIndex.data(Qt::DecorationRole).value<QImage>();
        if (!thumb.isNull()) {
            const QRect target(r.x() + (r.width() - thumb.width()) / 2,
                r.y() + (r.height() - thumb.height()) / 2, thumb.width(), thumb.height());
            p->drawImage(target, thumb);
        } else {
            // A frame while the picture is being made; crossed out when it cannot be read.
            const QRect mark = r.adjusted(r.width() / 3, r.height() / 3, -r.width() / 3, -r.height() / 3);
            p->setPen(pal.color(QPalette::Mid));
            p->drawRect(mark);
            if (aIndex.data(Qt::UserRole).toBool()) {
                p->drawLine(mark.topLeft(), mark.bottomRight());
                p->drawLine(mark.topRight(), mark.bottomLeft());
            }
        }
        if (selected || hot) {
            QPen pen(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
            pen.setWidth(1);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    TmtThumbnailView* FView;
};

} // namespace

TmtThumbnailView::TmtThumbnailView(int aCellSize, TLoader aLoader, QWidget* aParent)
    : QListView(aParent)
    , FCellSize(aCellSize)
    , FModel(new TmtThumbnailModel(this, std::move(aLoader)))
{
    setModel(FModel);
    setItemDelegate(new TThumbnailDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setSpacing(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    ConnectSelection();
}

TmtThumbnailView::~TmtThumbnailView() = default;

void TmtThumbnailView::ConnectSelection()
{
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { Q_EMIT SelectionChanged(); });
    connect(
        selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Q_EMIT SelectionChanged(); });
}

void TmtThumbnailView::SetFolder(const QString& aFolder)
{
    FFolder = aFolder;
    QStringList files;
    if (!aFolder.isEmpty()) {
        QDir dir(aFolder);
        QStringList names = dir.entryList(FNameFilters, QDir::Files | QDir::Readable, QDir::NoSort);
        std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        files.reserve(names.size());
        const QString prefix = dir.path() + QLatin1Char('/');
        for (const QString& n : names)
            if (FLibraryRoot.isEmpty() || !QFileInfo(prefix + n).isSymLink()
                || TmtLibraryFolders::IsInside(FLibraryRoot, prefix + n))
                files.append(prefix + n);
    }
    FHotRow = -1;
    FModel->SetFiles(files);
    Q_EMIT SelectionChanged();
}

void TmtThumbnailView::SetFiles(const QStringList& aFiles)
{
    FFolder.clear();
    FHotRow = -1;
    FModel->SetFiles(aFiles);
    Q_EMIT SelectionChanged();
}

void TmtThumbnailView::Reload()
{
    if (!FFolder.isEmpty()) {
        SetFolder(FFolder);
        return;
    }
    QStringList kept;
    for (const QString& f : Files())
        if (QFileInfo(f).isFile())
            kept.append(f);
    SetFiles(kept);
}

void TmtThumbnailView::Clear()
{
    FFolder.clear();
    FHotRow = -1;
    FModel->SetFiles({});
    Q_EMIT SelectionChanged();
}

int TmtThumbnailView::Count() const { return FModel->rowCount(); }

QString TmtThumbnailView::FileAt(int aRow) const
{
    return aRow >= 0 && aRow < Count() ? FModel->Items()[size_t(aRow)].File : QString();
}

QStringList TmtThumbnailView::Files() const
{
    QStringList out;
    for (const auto& item : FModel->Items())
        out.append(item.File);
    return out;
}

int TmtThumbnailView::SelectedRow() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

bool TmtThumbnailView::IsRowSelected(int aRow) const
{
    return aRow >= 0 && aRow < Count() && selectionModel()->isSelected(FModel->index(aRow));
}

QStringList TmtThumbnailView::SelectedFiles() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (int r : rows)
        out.append(FileAt(r));
    return out;
}

void TmtThumbnailView::SelectRow(int aRow)
{
    if (aRow < 0 || aRow >= Count()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->index(aRow), QItemSelectionModel::ClearAndSelect);
}

bool TmtThumbnailView::ThumbnailDone(int aRow) const
{
    if (aRow < 0 || aRow >= Count())
        return false;
    const auto state = FModel->Items()[size_t(aRow)].State;
    return state == TmtThumbnailModel::tsDone || state == TmtThumbnailModel::tsFailed;
}

QImage TmtThumbnailView::Thumbnail(int aRow) const
{
    return aRow >= 0 && aRow < Count() ? FModel->Items()[size_t(aRow)].Thumb : QImage();
}

bool TmtThumbnailView::ThumbnailsIdle() const { return FModel->Idle(); }

void TmtThumbnailView::SetHotRow(int aRow)
{
    if (aRow == FHotRow)
        return;
    const int old = FHotRow;
    FHotRow = aRow;
    if (old >= 0 && old < Count())
        update(visualRect(FModel->index(old)));
    if (aRow >= 0)
        update(visualRect(FModel->index(aRow)));
}

void TmtThumbnailView::mousePressEvent(QMouseEvent* aEvent)
{
    Q_EMIT ViewMousePressed(aEvent->button());
    const QModelIndex idx = indexAt(aEvent->position().toPoint());
    SetHotRow(idx.isValid() ? idx.row() : -1);
    if (aEvent->button() == Qt::RightButton) {
        // A right click selects the cell under the mouse; a selection that
        // already holds it stays as it is.
        if (idx.isValid()) {
            if (selectionModel()->isSelected(idx))
                selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
            else
                selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        }
        aEvent->accept();
        return;
    }
    QListView::mousePressEvent(aEvent);
}

void TmtThumbnailView::mouseReleaseEvent(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::RightButton)
        QListView::mouseReleaseEvent(aEvent);
    const QModelIndex idx = indexAt(aEvent->position().toPoint());
    Q_EMIT CellReleased(idx.isValid() ? idx.row() : -1, aEvent->button(), aEvent->modifiers());
}

void TmtThumbnailView::mouseMoveEvent(QMouseEvent* aEvent)
{
    const QModelIndex idx = indexAt(aEvent->position().toPoint());
    SetHotRow(idx.isValid() ? idx.row() : -1);
    Q_EMIT ViewMouseMoved();
    QListView::mouseMoveEvent(aEvent);
}

void TmtThumbnailView::leaveEvent(QEvent* aEvent)
{
    // The cell under the menu's click stays hot while the menu is open.
    if (!FMenuOpen)
        SetHotRow(-1);
    QListView::leaveEvent(aEvent);
}

void TmtThumbnailView::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        Q_EMIT EnterPressed();
        aEvent->accept();
        return;
    }
    QListView::keyPressEvent(aEvent);
}

void TmtThumbnailView::contextMenuEvent(QContextMenuEvent* aEvent)
{
    if (!FPopup)
        return;
    FMenuOpen = true;
    RunItemsAfterClose(FPopup);
    FPopup->exec(aEvent->globalPos());
    FMenuOpen = false;
    if (!underMouse())
        SetHotRow(-1);
}
