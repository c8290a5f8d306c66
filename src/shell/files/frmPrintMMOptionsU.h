#pragma once

// "Map Printing Options": print the map picture (scaled onto one sheet or
// split over several, at a chosen resolution) or the topics as an outlined
// list (the topic-list report with a page header, footer and page numbers).
// "Pre&view" shows a preview and keeps the dialog open; "&Print" prints and
// closes it with OK.

#include "export/print/mtPrintMapU.h"
#include "export/report/mtReportU.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMindMap;

class TfrmPrintMMOptions : public QDialog {
    Q_OBJECT
public:
    TfrmPrintMMOptions(QWidget* aParent, TMindMap* aMindMap);

    // Prints or previews the map picture; TmtPrintMM::PrintMindMap by default.
    std::function<void(
        TmtPrintMode aMode, int aDpi, bool aPreview, bool aIgnoreBlankMargin, bool aForceWhiteBg)>
        OnPrintMap;
    // Renders the map without blank margins into a PNG file and returns its
    // name ("" when it cannot, with the reason in aError); the outlined list
    // uses it as its cover, and is not printed without it
    // (MmSaveMapPictureWithoutBlankMargin by default).
    std::function<QString(QString* aError)> OnRenderMapPng;
    // Runs the outlined list; the default runs the topic-list report.
    std::function<void(const TMMExportParams&)> OnPrintList;

    QRadioButton* radPrintOriginal = nullptr;
    QRadioButton* radPrintList = nullptr;
    QGroupBox* rgPrintMode = nullptr;
    QRadioButton* radScale = nullptr;
    QRadioButton* radSplit = nullptr;
    QGroupBox* rgDpi = nullptr;
    QList<QRadioButton*> radDpi;
    QCheckBox* chkForceWhiteBg = nullptr;
    QCheckBox* chkIgnoreBlank = nullptr;
    QLineEdit* edtTips = nullptr;
    QLineEdit* edtPageHeader = nullptr;
    QLineEdit* edtPageFooter = nullptr;
    QCheckBox* chkPageNumbers = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnCancel = nullptr;

    // The selected resolution; 200 when the selection is not a number.
    int SelectedDpi() const;
    bool PreviewFlag() const { return FPreview; }

    // Closes the dialog and gives the keys back to the window it belongs to.
    void done(int aResult) override;

private:
    void UpdateState();
    void Run(bool aPreview);
    TMindMap* FMindMap;
    bool FPreview = false;
};
