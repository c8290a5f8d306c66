#pragma once

// The style inspector of the document editor: a small tool window beside the
// editor that lists the text and paragraph look at the caret (the style of
// the map-wide sheet it comes from, font, size, colours, alignment, indents,
// spacing, list and table cell). Inspect refreshes it; it changes nothing.

#include <QWidget>

class QTreeWidget;
class TmtDocStyleSheet;
struct TmtDocEditState;

class TfrmDocInspectStyles : public QWidget {
    Q_OBJECT
public:
    // aSheet: the map-wide sheet (not owned, may be null).
    TfrmDocInspectStyles(const TmtDocStyleSheet* aSheet, QWidget* aParent);
    void Inspect(const TmtDocEditState& aState);
    // The rows shown, "name: value" each (for tests and the clipboard).
    QStringList Lines() const;

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void hideEvent(QHideEvent* aEvent) override;

private:
    const TmtDocStyleSheet* FSheet;
    QTreeWidget* FTree;
};
