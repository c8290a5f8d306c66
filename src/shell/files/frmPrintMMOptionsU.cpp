/*
 * Collects the settings for printing a map and starts the print or its preview. Two radio buttons
 * choose between the map as a picture and an outlined list, and UpdateState enables the controls
 * that belong to the choice. Run reads the controls and calls OnPrintMap for the picture, or
 * OnRenderMapPng and then OnPrintList for the list; the constructor sets these callbacks to the
 * real exporters. A print closes the dialog, a preview leaves it open.
 */
#include "shell/files/frmPrintMMOptionsU.h"
#include "kz/KzWaitCursorU.h"

#include "export/print/mtMapPictureU.h"
#include "export/report/mtExportWithReportU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmPrintMMOptions::TfrmPrintMMOptions(QWidget* aParent, TMindMap* aMindMap)
    : QDialog(aParent)
    , FMindMap(aMindMap)
{
    setWindowTitle(tr("Map Printing Options"));
    auto* lay = new QVBoxLayout(this);
    radPrintOriginal = new QRadioButton(tr("Print map as it is displaying"), this);
    radPrintList = new QRadioButton(tr("Print outlined list"), this);
    // The two kinds stand far apart in the layout, and this group keeps them exclusive. The mode
    // and resolution buttons need no such group: each set has its own group box as parent, and
    // radio buttons exclude their siblings by default.
    auto* kind = new QButtonGroup(this);
    kind->addButton(radPrintOriginal);
    kind->addButton(radPrintList);
    radPrintOriginal->setChecked(true);
    lay->addWidget(radPrintOriginal);

    rgPrintMode = new QGroupBox(tr("Scale or Split"), this);
    auto* modeLay = new QVBoxLayout(rgPrintMode);
    radScale = new QRadioButton(tr("Scale large map down to paper size"), rgPrintMode);
    radSplit
        = new QRadioButton(tr("Auto split large map into small pages (Preview Not Available)"), rgPrintMode);
    radScale->setChecked(true);
    modeLay->addWidget(radScale);
    modeLay->addWidget(radSplit);
    lay->addWidget(rgPrintMode);

    rgDpi = new QGroupBox(tr("Print resolution - High resolutions need more system memory"), this);
    auto* dpiLay = new QGridLayout(rgDpi);
    // The caption is also the value, since SelectedDpi parses it: keep it plain digits and out of
    // translation. The column is the list's size before the append, so the buttons take columns 0
    // to 3, and radDpi[1] below is "200".
    for (const char* d : { "150", "200", "300", "400" }) {
        auto* r = new QRadioButton(QString::fromLatin1(d), rgDpi);
        dpiLay->addWidget(r, 0, int(radDpi.size()));
        radDpi.append(r);
    }
    radDpi[1]->setChecked(true);
    lay->addWidget(rgDpi);
    chkForceWhiteBg = new QCheckBox(tr("Force white background"), this);
    chkForceWhiteBg->setChecked(true);
    lay->addWidget(chkForceWhiteBg);
    edtTips = new QLineEdit(tr("Please use floating topics or floating text to setup"), this);
    edtTips->setReadOnly(true);
    lay->addWidget(edtTips);

    lay->addWidget(radPrintList);
    lay->addWidget(new QLabel(tr("Page header & footer"), this));
    auto* form = new QFormLayout;
    edtPageHeader = new QLineEdit(this);
    edtPageFooter = new QLineEdit(this);
    form->addRow(tr("Page header"), edtPageHeader);
    form->addRow(tr("Page footer"), edtPageFooter);
    lay->addLayout(form);
    chkPageNumbers = new QCheckBox(tr("Show page numbers"), this);
    chkPageNumbers->setChecked(true);
    lay->addWidget(chkPageNumbers);
    chkIgnoreBlank = new QCheckBox(tr("Ignore unused blank margin"), this);
    chkIgnoreBlank->setChecked(true);
    lay->addWidget(chkIgnoreBlank);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPrint = new QPushButton(tr("&Print"), this);
    btnPrint->setDefault(true);
    btnPreview = new QPushButton(tr("Pre&view"), this);
    btnCancel = new QPushButton(tr("&Close"), this);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    // Without a map or a root topic the header simply starts empty.
    if (FMindMap && FMindMap->GetRootTopic())
        edtPageHeader->setText(
            FMindMap->GetRootTopic()->GetTextNoLineBreak(QStringLiteral(" "), false).trimmed());

    for (QRadioButton* r : { radPrintOriginal, radPrintList, radScale, radSplit })
        connect(r, &QRadioButton::toggled, this, &TfrmPrintMMOptions::UpdateState);
    connect(btnPrint, &QPushButton::clicked, this, [this]() { Run(false); });
    connect(btnPreview, &QPushButton::clicked, this, [this]() { Run(true); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPrintMMOptions::reject);
    // The callbacks can be replaced after construction. Two of the defaults capture this and read
    // FMindMap when called, so neither may be kept longer than the dialog, and the map must still
    // exist then.
    OnPrintList = [](const TMMExportParams& aParams) { TmtReportExporter().ExportOrPreviewMindMap(aParams); };
    OnPrintMap = [this](TmtPrintMode aMode, int aDpi, bool aPreview, bool aIgnoreBlank, bool aWhite) {
        TmtPrintMM::PrintMindMap(FMindMap, aMode, aDpi, aPreview, aIgnoreBlank, aWhite);
    };
    // The picture's size comes back in w and h and is dropped; the result is the file name, with
    // the reason for a failure in aError.
    OnRenderMapPng = [this](QString* aError) {
        double w = 0, h = 0;
        return MmSaveMapPictureWithoutBlankMargin(FMindMap, w, h, aError);
    };
    // The defaults were ticked before the toggled signals were connected, so the first state has
    // to be set by hand.
    UpdateState();
}

// With "300" checked this returns 300. A caption that is no number, or no checked button, gives
// 200, the same as the initial choice.
int TfrmPrintMMOptions::SelectedDpi() const
{
    for (QRadioButton* r : radDpi)
        if (r->isChecked()) {
            bool ok = false;
            const int v = r->text().toInt(&ok);
            return ok ? v : 200;
        }
    return 200;
}

void TfrmPrintMMOptions::UpdateState()
{
    const bool original = radPrintOriginal->isChecked();
    rgPrintMode->setEnabled(original);
    rgDpi->setEnabled(original);
    edtTips->setEnabled(original);
    chkForceWhiteBg->setEnabled(original);
    edtPageHeader->setEnabled(!original);
    edtPageFooter->setEnabled(!original);
    chkPageNumbers->setEnabled(!original);
    // Preview is blocked only for the map in split mode. If split is ticked and the person changes
    // to the outlined list, the tick stays but Preview becomes available again.
    btnPreview->setEnabled(!(original && radSplit->isChecked()));
}

void TfrmPrintMMOptions::Run(bool aPreview)
{
    FPreview = aPreview;
    if (radPrintOriginal->isChecked()) {
        if (OnPrintMap)
            try {
                OnPrintMap(radSplit->isChecked() ? pmSplit : pmScale, SelectedDpi(), aPreview,
                    chkIgnoreBlank->isChecked(), chkForceWhiteBg->isChecked());
            } catch (const std::exception& e) {
                UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
            }
    } else {
        // The list report takes a picture of the map as a file, so it is rendered first. The inner
        // block ends the wait cursor before the report can show windows of its own.
        QString png, pngError;
        {
            TKzWaitCursor busy;
            if (OnRenderMapPng)
                png = OnRenderMapPng(&pngError);
        }
        TMMExportParams p;
        p.MindMap = FMindMap;
        p.ExportType = aPreview ? etPreview : etPrint;
        p.PageHeader = edtPageHeader->text();
        p.PageFooter = edtPageFooter->text();
        p.ShowPageNumber = chkPageNumbers->isChecked();
        p.BitmapFile = png;
        // The error text is passed on only when there is no picture, so the report never gets a
        // file and a reason for its absence together.
        p.BitmapError = png.isEmpty() ? pngError : QString();
        // Exceptions never leave a slot; the picture goes in every case.
        try {
            if (OnPrintList)
                OnPrintList(p);
        } catch (const std::exception& e) {
            UiService().MessageBox(QString::fromUtf8(e.what()), QString(), MB_OK | MB_ICONERROR);
        }
        // Removed once OnPrintList has returned or thrown, so a replacement must have finished
        // with the file by the time it returns.
        if (!png.isEmpty())
            QFile::remove(png);
    }
    // After a preview the dialog stays, so settings can be changed and then printed.
    if (!aPreview)
        accept();
}

void TfrmPrintMMOptions::done(int aResult)
{
    // Comes first so that this dialog is already hidden when the owner is activated. The parent
    // may be a child widget, hence window(); a missing parent or a hidden window is left alone.
    QDialog::done(aResult);
    // A print shows its messages and its finish report over this dialog;
    // when the last of them and the dialog close together, the window
    // manager may hand the keys to no window at all.
    if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
        owner->window()->activateWindow();
}
