/*
 * Builds a tabbed settings dialog and moves values between its controls and the shared
 * TmmAppSetting object. The constructor creates the pages and then calls LoadFromSettings, so an
 * instance shows the settings as they were when it was built. On OK, done checks the update server
 * address first; only then does ApplySettings register changed hot keys, store and save the values
 * and redraw the views, and the base class closes the dialog last. Hot keys are held as text in
 * their fields and packed again on apply. The two Show methods select a page and start a one-shot
 * timer, which gives the hint once exec is running.
 */
#include "shell/options/OptionsForm.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "controller/mtControllerU.h"
#include "controller/mtViewIntfU.h"
#include "kz/mtUiServices.h"
#include "kz/rest/KzHttpTransportU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtUpdateStatus.h"
#include "shell/ActionsForm.h"
#include "shell/MainFormU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/globals/mtHotKeyManagerU.h"
#include "shell/options/HotKeyEditorForm.h"
#include "shell/support/IssueUploadCommonsU.h"
#include "view/base/mtSpellCheckerU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Makes a spin box for 0 to aMax. QSpinBox clamps what it is given, so a stored image width of
// 12000 is shown as 10000, and OK then stores 10000.
QSpinBox* Spin(QWidget* aParent, const QString& aName, int aMax)
{
    auto* s = new QSpinBox(aParent);
    s->setObjectName(aName);
    s->setRange(0, aMax);
    return s;
}

// Shows the language text of aKey for the control; does nothing while TdmGlobal has no instance.
void Hint(QWidget* aControl, const QString& aKey)
{
    if (TdmGlobal* g = TdmGlobal::Instance())
        g->ShowHint(aControl, GetLangStr(aKey), bpAuto, 4000);
}
} // namespace

// The page order is relied on elsewhere: ShowHompmapSetting selects index 0,
// ShowRelationStyleSetting and its timer index 1. A page inserted before General or Map View would
// make them open the wrong one. The settings are loaded near the end, when the controls they fill
// exist.
TfrmOptions::TfrmOptions(QWidget* aParent)
    : TfrmBaseDlg(aParent)
    , FPages(new QTabWidget(ContentArea()))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    FPages->setObjectName(QStringLiteral("tcOptions"));
    auto* layout = new QVBoxLayout(ContentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);

    // General.
    QWidget* general = AddPage(QStringLiteral("General"), QStringLiteral("tsGeneral"));
    auto* gl = new QVBoxLayout(general);
    auto* home = new QGroupBox(QStringLiteral("Homemap"), general);
    auto* hl = new QHBoxLayout(home);
    FEdtHomemap = new QLineEdit(home);
    FEdtHomemap->setObjectName(QStringLiteral("edtHomemap"));
    auto* btnHome = new QPushButton(QStringLiteral("..."), home);
    btnHome->setObjectName(QStringLiteral("btnSpecifyHomemap"));
    connect(btnHome, &QPushButton::clicked, this, &TfrmOptions::SpecifyHomemap);
    hl->addWidget(FEdtHomemap, 1);
    hl->addWidget(btnHome);
    gl->addWidget(home);
    auto* paste
        = new QGroupBox(QStringLiteral("Max characters to prompt paste text as topic notes"), general);
    auto* pl = new QFormLayout(paste);
    FEdtMinLines = Spin(paste, QStringLiteral("edtMinLinesToPromptPasteAsNotes"), 100000);
    FEdtMinCols = Spin(paste, QStringLiteral("edtMinColsToPromptPasteAsNotes"), 100000);
    pl->addRow(QStringLiteral("At least (lines)"), FEdtMinLines);
    pl->addRow(QStringLiteral("At least (columns of any line)"), FEdtMinCols);
    gl->addWidget(paste);
    auto* wrapRow = new QFormLayout;
    FEdtWordWrap = Spin(general, QStringLiteral("edtAutoWordWrapChar"), 1000);
    wrapRow->addRow(QStringLiteral("Number of characters to trigger word wrap"), FEdtWordWrap);
    gl->addLayout(wrapRow);
    auto* spell = new QGroupBox(QStringLiteral("Spell Check"), general);
    auto* sl = new QFormLayout(spell);
    FCmbSpell = new QComboBox(spell);
    FCmbSpell->setObjectName(QStringLiteral("cmbSpellCheckerLang"));
    sl->addRow(QStringLiteral("Language"), FCmbSpell);
    gl->addWidget(spell);
    gl->addStretch(1);

    // Map View.
    QWidget* mapView = AddPage(QStringLiteral("Map View"), QStringLiteral("tsMapView"));
    auto* ml = new QVBoxLayout(mapView);
    auto* img = new QGroupBox(QStringLiteral("Default image display size:"), mapView);
    auto* il = new QFormLayout(img);
    FEdtImgWidth = Spin(img, QStringLiteral("edtMaxImgDisplayWidth"), 10000);
    FEdtImgHeight = Spin(img, QStringLiteral("edtMaxImgDisplayHeight"), 10000);
    il->addRow(QStringLiteral("Width"), FEdtImgWidth);
    il->addRow(QStringLiteral("Height"), FEdtImgHeight);
    ml->addWidget(img);
    auto* rel = new QGroupBox(QStringLiteral("Topic relation caption style"), mapView);
    rel->setObjectName(QStringLiteral("rgRelationCaption"));
    auto* rl = new QVBoxLayout(rel);
    // The shared parent makes the two buttons exclusive: checking one clears the other, so
    // ApplySettings needs to look only at FRbHorz.
    FRbAlong = new QRadioButton(QStringLiteral("Caption along the line"), rel);
    FRbHorz = new QRadioButton(QStringLiteral("Horizontal caption"), rel);
    FRbHorz->setObjectName(QStringLiteral("rbHorzCaption"));
    rl->addWidget(FRbAlong);
    rl->addWidget(FRbHorz);
    ml->addWidget(rel);
    // The antialiasing group is kept but not shown.
    auto* aa = new QGroupBox(QStringLiteral("Antialising Dispaly"), mapView);
    auto* al = new QVBoxLayout(aa);
    // Though hidden, these controls are filled by LoadFromSettings and written back by
    // ApplySettings, so the stored values pass through them on every OK.
    FChkShapeAA = new QCheckBox(QStringLiteral("Antialised Line"), aa);
    FChkTextAA = new QCheckBox(QStringLiteral("Font"), aa);
    FCmbAALevel = new QComboBox(aa);
    FCmbAALevel->addItems({ QStringLiteral("Normal"), QStringLiteral("Good, But Lower Speed") });
    al->addWidget(FChkShapeAA);
    al->addWidget(FChkTextAA);
    al->addWidget(FCmbAALevel);
    aa->hide();
    connect(FChkTextAA, &QCheckBox::toggled, FCmbAALevel, &QWidget::setEnabled);
    ml->addStretch(1);

    // Editing.
    QWidget* editing = AddPage(QStringLiteral("Editing"), QStringLiteral("tsEditing"));
    auto* el = new QFormLayout(editing);
    FCmbTopicFont = new QFontComboBox(editing);
    FCmbTopicFont->setObjectName(QStringLiteral("cmbTopicFont"));
    el->addRow(QStringLiteral("Default Topic Font"), FCmbTopicFont);
    FChkUpper = new QCheckBox(QStringLiteral("Always make first letter of topic upper case"), editing);
    FChkUpper->setObjectName(QStringLiteral("chkUppercaseFirstLetter"));
    el->addRow(FChkUpper);

    // Hot Keys.
    QWidget* keys = AddPage(QStringLiteral("Hot Keys"), QStringLiteral("tsHotKeys"));
    auto* kl = new QVBoxLayout(keys);
    auto* tray = new QGroupBox(QStringLiteral("Minimize to/restore from system tray"), keys);
    auto* tl = new QHBoxLayout(tray);
    FEdtTrayHK = new QLineEdit(tray);
    FEdtTrayHK->setObjectName(QStringLiteral("edtTrayIconHK"));
    // Read-only, so the text comes from HotKeyToText or is empty, and ApplySettings need not deal
    // with typed input.
    FEdtTrayHK->setReadOnly(true);
    FBtnDefineHK = new QPushButton(QStringLiteral("..."), tray);
    FBtnDefineHK->setObjectName(QStringLiteral("btnDefineTrayIconHK"));
    FBtnRemoveHK = new QPushButton(QStringLiteral("Remove"), tray);
    FBtnRemoveHK->setObjectName(QStringLiteral("btnRemoveTrayIconHK"));
    connect(FBtnDefineHK, &QPushButton::clicked, this, &TfrmOptions::DefineTrayHotKey);
    // Clears the text only. The registered key stays in force until ApplySettings compares it with
    // the field, so Cancel keeps it.
    connect(FBtnRemoveHK, &QPushButton::clicked, FEdtTrayHK, &QLineEdit::clear);
    tl->addWidget(FEdtTrayHK, 1);
    tl->addWidget(FBtnDefineHK);
    tl->addWidget(FBtnRemoveHK);
    kl->addWidget(tray);
    // The inbox's quick capture, which a refused key's message sends the person here for.
    auto* capture = new QGroupBox(QStringLiteral("Capture a note to the Inbox"), keys);
    auto* cl = new QHBoxLayout(capture);
    FEdtCaptureHK = new QLineEdit(capture);
    FEdtCaptureHK->setObjectName(QStringLiteral("edtInboxCaptureHK"));
    FEdtCaptureHK->setReadOnly(true);
    auto* defineCapture = new QPushButton(QStringLiteral("..."), capture);
    defineCapture->setObjectName(QStringLiteral("btnDefineInboxCaptureHK"));
    auto* removeCapture = new QPushButton(QStringLiteral("Remove"), capture);
    removeCapture->setObjectName(QStringLiteral("btnRemoveInboxCaptureHK"));
    connect(defineCapture, &QPushButton::clicked, this, [this] {
        // A result of 0 means no new key, as after Cancel in the editor, and the field keeps its
        // text.
        if (const uint32_t key = EditHotKey(GetAppSetting().InboxNoteCaptureHotKey, this); key != 0)
            FEdtCaptureHK->setText(TmtHotKeyManager::HotKeyToText(key));
    });
    connect(removeCapture, &QPushButton::clicked, FEdtCaptureHK, &QLineEdit::clear);
    cl->addWidget(FEdtCaptureHK, 1);
    cl->addWidget(defineCapture);
    cl->addWidget(removeCapture);
    kl->addWidget(capture);
    kl->addStretch(1);

    // Startup: whether and where the program asks for a newer version.
    QWidget* startup = AddPage(QStringLiteral("Startup"), QStringLiteral("tsStartup"));
    auto* stl = new QFormLayout(startup);
    FCmbUpdates = new QComboBox(startup);
    FCmbUpdates->setObjectName(QStringLiteral("cmbCheckUpdatesUnit"));
    // The order of the entries matters, because the index is cast to and from
    // TAutoCheckUpdatePeriod: "Every Week", index 2, is stored as the enumerator of value 2.
    FCmbUpdates->addItems({ QStringLiteral("Don't Check"), QStringLiteral("Every Day"),
        QStringLiteral("Every Week"), QStringLiteral("Every Month"), QStringLiteral("Every Year") });
    stl->addRow(QStringLiteral("Check for updates"), FCmbUpdates);
    FEdtUpdateServer = new QLineEdit(startup);
    FEdtUpdateServer->setObjectName(QStringLiteral("edtUpdateServer"));
    FEdtUpdateServer->setPlaceholderText(QStringLiteral("None (https://server/path)"));
    FEdtUpdateServer->setToolTip(QStringLiteral(
        "The server asked for newer versions; it also receives the issue reports you choose to send. "
        "Leave it empty to never contact a server."));
    stl->addRow(QStringLiteral("Update server"), FEdtUpdateServer);
    auto* note = new QLabel(
        QStringLiteral("Without an update server the program never checks for updates."), startup);
    note->setWordWrap(true);
    stl->addRow(QString(), note);

    // Both timers are started before exec but can fire only in its event loop, when the dialog has
    // been shown and a control can take the focus and carry a hint.
    FHomemapTimer = new QTimer(this);
    FHomemapTimer->setSingleShot(true);
    FHomemapTimer->setInterval(100);
    connect(FHomemapTimer, &QTimer::timeout, this, [this] {
        // The user may have changed the page within the interval; the focus is then left alone,
        // though the hint is still requested.
        if (FEdtHomemap->isEnabled() && FEdtHomemap->isVisible())
            FEdtHomemap->setFocus();
        Hint(FEdtHomemap, QStringLiteral("s_OptionsForm_SetHomemapHere"));
    });
    FRelationTimer = new QTimer(this);
    FRelationTimer->setSingleShot(true);
    FRelationTimer->setInterval(100);
    connect(FRelationTimer, &QTimer::timeout, this, [this] {
        // The page is selected again in case it changed since the timer was started, so that the
        // focus goes to a button that can be seen.
        FPages->setCurrentIndex(1);
        (FRbHorz->isChecked() ? FRbHorz : FRbAlong)->setFocus();
        Hint(FRbAlong->parentWidget(), QStringLiteral("s_OptionsForm_SetRelationStyleHint"));
    });

    FPages->setCurrentIndex(0);
    LoadFromSettings();
    resize(ScaleControlSize(620), ScaleControlSize(480));
}

TfrmOptions::~TfrmOptions() = default;

// The page is a child of FPages and is deleted with it. aCaption is the text on the tab, aName
// only the object name.
QWidget* TfrmOptions::AddPage(const QString& aCaption, const QString& aName)
{
    auto* page = new QWidget(FPages);
    page->setObjectName(aName);
    FPages->addTab(page, aCaption);
    return page;
}

// Meant to run once per dialog: the dictionaries are added without clearing the list, so a second
// call would list them twice.
void TfrmOptions::LoadFromSettings()
{
    const TmmAppSetting& s = GetAppSetting();
    FEdtHomemap->setText(s.HomemapFileName);
    FEdtMinLines->setValue(s.MinLinesToPromptPasteAsNotes);
    FEdtMinCols->setValue(s.MinColsToPromptPasteAsNotes);
    FEdtWordWrap->setValue(s.AutoWordWrapCharCount);

    QStringList dicts = TmtSpellChecker::AvailableDictionaries();
    dicts.sort();
    FCmbSpell->addItems(dicts);
    // The dictionary the spell checker has loaded takes precedence over the stored one, so the
    // list shows what is really in use.
    QString current = s.HunSpellCheckDict;
    if (TdmGlobal* g = TdmGlobal::Instance(); g && !g->SpellChecker().DictName().isEmpty())
        current = g->SpellChecker().DictName();
    int index = FCmbSpell->findText(current);
    if (index < 0)
        index = FCmbSpell->findText(QStringLiteral("en_US"));
    // When neither the current dictionary nor en_US is available the index is -1 and nothing is
    // selected.
    FCmbSpell->setCurrentIndex(index);

    FCmbUpdates->setCurrentIndex(int(s.AutoCheckUpdates));
    FEdtUpdateServer->setText(s.UpdateServerUrl);
    // Without a stored name the box keeps its own initial font, and OK then stores that family.
    if (!s.DefaultTopicFontName.isEmpty())
        FCmbTopicFont->setCurrentFont(QFont(s.DefaultTopicFontName));
    FChkUpper->setChecked(s.UpperCaseFirstLetter);
    FChkShapeAA->setChecked(s.ShapeAntialised);
    FChkTextAA->setChecked(s.TextAntialised);
    // Any stored level is reduced to two choices: above 2 is index 1, the rest index 0.
    FCmbAALevel->setCurrentIndex(s.TextAntialisingLevel > 2 ? 1 : 0);
    // Needed besides the connection, because toggled is emitted only on a change: a box that
    // starts unchecked and stays so sends nothing.
    FCmbAALevel->setEnabled(s.TextAntialised);
    FEdtImgWidth->setValue(s.DefaultTopicImgDisplaySize.cx);
    FEdtImgHeight->setValue(s.DefaultTopicImgDisplaySize.cy);
    (s.HorzRelationCaption ? FRbHorz : FRbAlong)->setChecked(true);
    FEdtTrayHK->setText(TmtHotKeyManager::HotKeyToText(s.TrayIconHotKey));
    FEdtCaptureHK->setText(TmtHotKeyManager::HotKeyToText(s.InboxNoteCaptureHotKey));
    FNeedRedraw = false;
}

// Fills the field only; the name reaches the settings through ApplySettings. An empty name leaves
// the text as it was.
void TfrmOptions::SpecifyHomemap()
{
    const QString name = UiService().GetOpenFileName(
        GetLangStr(QStringLiteral("s_OptionsForm_SpecifyAHomemap")), TmtAppPaths::GetUserDocFolder(false),
        QStringLiteral("%1 (*.vbrk);;%2 (*)")
            .arg(GetLangStr(QStringLiteral("lngMindMap")), GetLangStr(QStringLiteral("lngAllFiles"))));
    if (!name.isEmpty())
        FEdtHomemap->setText(name);
}

// The editor starts from the stored key, not from the text in the field, so a key chosen earlier
// in the same dialog but not yet applied is not shown there.
void TfrmOptions::DefineTrayHotKey()
{
    if (const uint32_t key = EditHotKey(GetAppSetting().TrayIconHotKey, this); key != 0)
        FEdtTrayHK->setText(TmtHotKeyManager::HotKeyToText(key));
}

// The order of the steps matters: the old settings are needed to find out which hot keys and
// display values changed, so they are compared before they are overwritten, and the views are
// redrawn only after the new values are in place.
bool TfrmOptions::ApplySettings()
{
    TmmAppSetting& s = GetAppSetting();
    TdmGlobal* global = TdmGlobal::Instance();
    // 1. The tray hot key, registered again only when it changed.
    const uint32_t newKey = TmtHotKeyManager::TextToHotKey(FEdtTrayHK->text());
    // Without a TdmGlobal instance nothing is registered, but the new key is still stored below.
    if (newKey != s.TrayIconHotKey && global) {
        // The old key is released before the new one is registered. As 0 means no key, going from
        // a key to none runs only the first branch, from none to a key only the second.
        if (s.TrayIconHotKey != 0)
            global->HotKeyMgr().RemoveHotKey(s.TrayIconHotKey);
        if (newKey != 0)
            global->RegisterTrayIconHotKey(newKey);
    }
    const uint32_t newCapture = TmtHotKeyManager::TextToHotKey(FEdtCaptureHK->text());
    // The same steps as for the tray key; each key is compared on its own, so changing one does
    // not register the other again.
    if (newCapture != s.InboxNoteCaptureHotKey && global) {
        if (s.InboxNoteCaptureHotKey != 0)
            global->HotKeyMgr().RemoveHotKey(s.InboxNoteCaptureHotKey);
        if (newCapture != 0)
            global->RegisterInboxNoteCaptureHotKey(newCapture);
    }
    // 2. The settings; a refused hot key is still stored (the next start tries again).
    const bool horz = FRbHorz->isChecked();
    // Index 1 becomes 3 and any other index 2. A stored level of 4 therefore comes back as 3,
    // which counts as a display change even if the user touched nothing.
    const int level = FCmbAALevel->currentIndex() == 1 ? 3 : 2;
    // Must come before the assignments below; after them the settings equal the controls and no
    // difference would be found.
    FNeedRedraw = s.ShapeAntialised != FChkShapeAA->isChecked() || s.TextAntialised != FChkTextAA->isChecked()
        || s.TextAntialisingLevel != level || s.HorzRelationCaption != horz;
    s.HomemapFileName = FEdtHomemap->text();
    s.MinLinesToPromptPasteAsNotes = FEdtMinLines->value();
    s.MinColsToPromptPasteAsNotes = FEdtMinCols->value();
    s.AutoWordWrapCharCount = FEdtWordWrap->value();
    // With nothing selected the stored dictionary name is kept instead of being replaced by an
    // empty one.
    if (FCmbSpell->currentIndex() >= 0)
        s.HunSpellCheckDict = FCmbSpell->currentText();
    s.DefaultTopicFontName = FCmbTopicFont->currentFont().family();
    // The service pointer may be null; the font name is then only stored.
    if (ImmAppSettingServices* services = AppServices().AppSettings)
        services->SetDefaultFontName(s.DefaultTopicFontName);
    s.UpperCaseFirstLetter = FChkUpper->isChecked();
    s.AutoCheckUpdates = TAutoCheckUpdatePeriod(FCmbUpdates->currentIndex());
    // Trimmed as in done, so the address stored is the one that was checked there.
    s.UpdateServerUrl = FEdtUpdateServer->text().trimmed();
    // The issue upload settings are given their address again once the new update server is
    // stored; this is skipped while they are not initialized.
    if (TIssueUploadGlobalSettings::Initialized())
        TIssueUploadGlobalSettings::SetIssueServerUrl(TIssueServerConfig::ServerUrl());
    s.ShapeAntialised = FChkShapeAA->isChecked();
    s.TextAntialised = FChkTextAA->isChecked();
    s.TextAntialisingLevel = level;
    s.DefaultTopicImgDisplaySize = { FEdtImgWidth->value(), FEdtImgHeight->value() };
    s.HorzRelationCaption = horz;
    s.TrayIconHotKey = newKey;
    s.InboxNoteCaptureHotKey = newCapture;
    s.SaveToFile();
    // 3. Every open map view draws itself again.
    FRedrawnViews = 0;
    if (FNeedRedraw) {
        TmtApp& app = TmtApp::Instance();
        const TUpdateStatusTypes redraw { ustGlyphVisualPropModified };
        // Null controllers and controllers without a mind map view are skipped and not counted: of
        // three controllers, one without a view, FRedrawnViews ends at 2.
        for (int i = 0; i < app.GetViewCntrCount(); ++i)
            if (IMMViewCntr* cntr = app.GetViewCntr(i))
                if (IMMView* view = cntr->MindMapView()) {
                    view->FullDrawMindMap(redraw, true, false, false);
                    ++FRedrawnViews;
                }
    }
    // 4. The tray item's hint names the hot key.
    if (auto* main = qobject_cast<TfrmMain*>(parentWidget()))
        main->UpdateControlHints();
    return FNeedRedraw;
}

// A refused address returns before ApplySettings and the base call, so no setting has been written
// and the dialog stays open. Results other than 1 go straight to the base class.
void TfrmOptions::done(int aResult)
{
    if (aResult == 1) {
        // An address the program could never use is refused here, not at the next start.
        const QString server = FEdtUpdateServer->text().trimmed();
        // An empty reason means the address is accepted, and an empty field skips both checks. The
        // second one removes the slashes from the path: "/" leaves nothing and is refused, "/api"
        // leaves "api" and passes.
        QString why = server.isEmpty() ? QString() : TKzHttpTransport::CheckUrlAllowed(QUrl(server));
        if (!server.isEmpty() && why.isEmpty() && QUrl(server).path().remove(u'/').isEmpty())
            why = QStringLiteral("the address names no folder of the server (such as https://server/api)");
        if (!why.isEmpty()) {
            // The page is brought forward first, so the field is visible and has the focus when
            // the message closes.
            FPages->setCurrentWidget(FEdtUpdateServer->parentWidget());
            FEdtUpdateServer->setFocus();
            UiService().MessageBox(QStringLiteral("The update server address cannot be used: %1.\nEnter an "
                                                  "https address, or leave the field empty.")
                                       .arg(why),
                QStringLiteral("Options"), MB_OK | MB_ICONWARNING);
            return;
        }
        ApplySettings();
    }
    TfrmBaseDlg::done(aResult);
}

void TfrmOptions::keyPressEvent(QKeyEvent* aEvent)
{
    // Qt normally reports Shift+Tab as Key_Backtab, so both keys are tested. Without Ctrl they go
    // on to the base class.
    if (aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) {
        if (aEvent->modifiers() & Qt::ControlModifier) {
            // Visible pages only, wrapping at both ends.
            const bool back = aEvent->key() == Qt::Key_Backtab || (aEvent->modifiers() & Qt::ShiftModifier);
            const int n = FPages->count();
            int i = FPages->currentIndex();
            // At most n steps, the last of which is back at the starting page, so a single visible
            // page stays current. With no pages the loop is not entered and nothing is divided by
            // zero.
            for (int step = 0; step < n; ++step) {
                // Adding n - 1 goes back one page without a negative index: with 5 pages, back
                // from 0 is (0 + 4) % 5 = 4, and forward from 4 is (4 + 1) % 5 = 0.
                i = (i + (back ? n - 1 : 1)) % n;
                if (FPages->isTabVisible(i))
                    break;
            }
            FPages->setCurrentIndex(i);
            return;
        }
    }
    TfrmBaseDlg::keyPressEvent(aEvent);
}

bool TfrmOptions::ShowHompmapSetting()
{
    FPages->setCurrentIndex(0);
    // Started before exec, which does not return until the dialog is closed.
    FHomemapTimer->start();
    return exec() == 1;
}

bool TfrmOptions::ShowRelationStyleSetting()
{
    FPages->setCurrentIndex(1);
    FRelationTimer->start();
    return exec() == 1;
}
