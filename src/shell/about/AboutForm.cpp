/*
 * Builds and runs one frameless dialog in two roles, told apart by FSplash: the window it points
 * to is the splash, any other instance is the about box. The constructor creates the widgets, then
 * FillLabels and ScaleControlsForCurrentDpi put the texts in, so both need the labels to exist.
 * Mouse input on the panel and its labels passes through eventFilter, which opens a link or closes
 * the dialog. Key input goes to ForwardSplashKey first, which hands it to the main window for the
 * splash and declines it for the about box.
 */
#include "shell/about/AboutForm.h"
#include "kz/KzWaitU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/KzKeyCopyU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/widgets/kzChromePanelU.h"
#include "shell/globals/GlobalDM.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

// Null until ShowSplash creates the window, and null again by itself once that window is deleted,
// so a test of the pointer is enough to know whether a splash exists.
QPointer<TfrmAbout> TfrmAbout::FSplash;

TmtAppLogoBox::TmtAppLogoBox(QWidget* aParent)
    : QWidget(aParent)
{
    // The hand cursor only announces the link. The box has no click handling of its own: TfrmAbout
    // installs its event filter here and opens the website on release.
    setObjectName(QStringLiteral("imgLogo"));
    setCursor(Qt::PointingHandCursor);
}

void TmtAppLogoBox::paintEvent(QPaintEvent*)
{
    const int side = std::min(width(), height());
    if (side <= 0)
        return;
    // A new QImage holds undefined pixels, so it is cleared before the logo is painted over it.
    // Without a TdmGlobal instance it stays transparent and the box looks empty.
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (TdmGlobal* g = TdmGlobal::Instance())
        g->PaintAppLogo(img);
    // Centres the square in what may be a wider or taller box: at 120 by 110 the side is 110 and
    // the image starts at x = 5, y = 0.
    QPainter(this).drawImage((width() - side) / 2, (height() - side) / 2, img);
}

void TmtAppLogoBox::resizeEvent(QResizeEvent* aEvent)
{
    QWidget::resizeEvent(aEvent);
    // setFixedWidth can itself cause another resize. The test ends that chain as soon as both
    // width limits equal the height.
    if (minimumWidth() != height() || maximumWidth() != height())
        setFixedWidth(height());
}

namespace {

// Makes a plain label that merely looks like a link, blue and underlined. It carries no href, so a
// new link label also needs the event filter and a branch in TfrmAbout::eventFilter.
QLabel* AboutLinkLabel(QWidget* aParent, const char* aName, const QString& aHint)
{
    auto* l = new QLabel(aParent);
    l->setObjectName(QString::fromLatin1(aName));
    l->setToolTip(aHint);
    l->setCursor(Qt::PointingHandCursor);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1A, 0x5F, 0xA8));
    l->setPalette(pal);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// Colours the two halves of the title differently. With an odd length the second half gets the
// extra character: 9 characters split into 4 and 5.
QString AboutProductNameHtml(int aPointSize)
{
    const QString name = TmtAppPaths::AppTitle();
    const int half = name.size() / 2;
    // The name is cut before it is escaped, so the cut can't fall inside an entity such as &amp;.
    // Passing both halves to one arg call keeps a percent sign in the first from being taken for a
    // placeholder.
    return QStringLiteral("<p style=\"font-size: %1pt\"><span style=\"color:#1a3a5c\">%2</span>"
                          "<span style=\"color:#99ccff\">%3</span></p>")
        .arg(aPointSize)
        .arg(name.left(half).toHtmlEscaped(), name.mid(half).toHtmlEscaped());
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* aParent)
    : QDialog(aParent, Qt::Dialog | Qt::FramelessWindowHint)
    , TmtFormSupport(this)
{
    setObjectName(QStringLiteral("frmAbout"));
    setToolTip(GetLangStr(QStringLiteral("sAboutClickToClose")));
    // A thin grey edge around the borderless window.
    setAutoFillBackground(true);
    // The dialog's own background is the grey. The layout's margin of 1 leaves a one-pixel frame
    // of it visible around the panel, which covers the rest.
    QPalette edge = palette();
    edge.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    setPalette(edge);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    FPanel = new TkzChromePanel(this);
    FPanel->setObjectName(QStringLiteral("pnlMain"));
    FPanel->GradientColor1 = QColor(0xFF, 0xFF, 0xFF);
    FPanel->GradientColor2 = QColor(0xDD, 0xE8, 0xF3);
    outer->addWidget(FPanel);

    auto* body = new QHBoxLayout(FPanel);
    body->setContentsMargins(24, 24, 24, 16);
    body->setSpacing(20);
    FImgLogo = new TmtAppLogoBox(FPanel);
    FImgLogo->setToolTip(GetLangStr(QStringLiteral("sAboutVisitWebsite")));
    FImgLogo->setFixedSize(ScaleControlSize(110), ScaleControlSize(110));
    body->addWidget(FImgLogo, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    body->addLayout(col, 1);
    FLblAppName = new QLabel(FPanel);
    FLblAppName->setObjectName(QStringLiteral("lblAppName"));
    FLblAppName->setTextFormat(Qt::RichText);
    FLblSlogan = new QLabel(FPanel);
    FLblSlogan->setObjectName(QStringLiteral("lblSlogan"));
    FLblSlogan->setTextFormat(Qt::RichText);
    FLblVersion = new QLabel(FPanel);
    FLblVersion->setObjectName(QStringLiteral("lblVersion"));
    FLblWeb = AboutLinkLabel(FPanel, "lblWeb", GetLangStr(QStringLiteral("sAboutVisitWebsite")));
    FLblEmail = AboutLinkLabel(FPanel, "lblEmail", GetLangStr(QStringLiteral("sAboutSendEmail")));
    FLblCopyright = new QLabel(FPanel);
    FLblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    FLblCopyright->setCursor(Qt::PointingHandCursor);
    FLblResellerDesc = new QLabel(FPanel);
    FLblResellerDesc->setObjectName(QStringLiteral("lblResellerDesc"));
    FLblResellerDesc->setWordWrap(true);
    FLblResellerDesc->hide();
    FLblLicences = new QLabel(FPanel);
    FLblLicences->setObjectName(QStringLiteral("lblLicences"));
    FLblLicences->setWordWrap(true);
    FLblCredits = AboutLinkLabel(FPanel, "lblCredits", GetLangStr(QStringLiteral("sCredits")));
    for (QWidget* w : std::initializer_list<QWidget*> { FLblAppName, FLblSlogan, FLblVersion, FLblWeb,
             FLblEmail, FLblCopyright, FLblResellerDesc, FLblLicences, FLblCredits })
        col->addWidget(w);

    FFraProgress = new QWidget(FPanel);
    FFraProgress->setObjectName(QStringLiteral("fraProgress"));
    auto* prog = new QHBoxLayout(FFraProgress);
    prog->setContentsMargins(0, 6, 0, 0);
    auto* loading = new QLabel(GetLangStr(QStringLiteral("sAboutLoading")), FFraProgress);
    FProgress = new QProgressBar(FFraProgress);
    // With minimum and maximum both 0, Qt shows a busy indicator instead of a percentage, so no
    // code has to set a value.
    FProgress->setRange(0, 0); // busy: the bar moves by itself
    FProgress->setTextVisible(false);
    FProgress->setMaximumHeight(10);
    prog->addWidget(loading);
    prog->addWidget(FProgress, 1);
    FFraProgress->hide();
    col->addWidget(FFraProgress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FBtnClose = new QPushButton(FPanel);
    FBtnClose->setObjectName(QStringLiteral("btnClose"));
    // Hidden by default because the splash has no button; ShowAboutBox shows it. It is also left
    // out of the event filter list below, so its clicks reach it normally.
    FBtnClose->hide();
    connect(FBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(FBtnClose);
    col->addStretch(1);
    col->addLayout(buttons);

    // Clicks on the labels come here first: links act, everything else closes.
    for (QWidget* w : std::initializer_list<QWidget*> { FPanel, FImgLogo, FLblAppName, FLblSlogan,
             FLblVersion, FLblWeb, FLblEmail, FLblCopyright, FLblResellerDesc, FLblLicences, FLblCredits,
             FFraProgress, loading, FProgress })
        w->installEventFilter(this);

    // Runs after all widgets exist, since it and the scaling call below write to the labels
    // without testing the pointers.
    FillLabels();
    ScaleControlsForCurrentDpi();
    setMinimumWidth(ScaleControlSize(560));
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::VersionText()
{
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
#ifdef BRC_VERSION
    // The version compiled in serves only when the application object has none set.
    if (parts.isEmpty())
        parts = QStringLiteral(BRC_VERSION).split(QLatin1Char('.'), Qt::SkipEmptyParts);
#endif
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    int n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = parts[i].toInt();
    return TmtAppPaths::AppTitle() + QStringLiteral("  v")
        + QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

QStringList TfrmAbout::CreditLines()
{
    const QString lead = GetLangStr(QStringLiteral("sCreditGoesTo")) + QLatin1Char(' ');
    // qVersion reports the Qt library loaded at run time, which can differ from the one the
    // program was compiled against.
    const QStringList libs {
        QStringLiteral("Qt %1 (The Qt Company): GNU LGPL version 3").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("libzip (Dieter Baron and Thomas Klausner): BSD 3-clause licence"),
        QStringLiteral("OpenSSL (The OpenSSL Project): Apache License 2.0"),
        QStringLiteral("Hunspell (László Németh and others): MPL 1.1 / GPL 2 / LGPL 2.1"),
        QStringLiteral("SQLite (D. Richard Hipp and others): public domain"),
        QStringLiteral("qpdf (Jay Berkenbilt): Apache License 2.0"),
        QStringLiteral("giflib (Eric S. Raymond and others): MIT licence"),
        QStringLiteral("zlib (Jean-loup Gailly and Mark Adler): zlib licence"),
        QStringLiteral("Material Design Icons font (Pictogrammers): Pictogrammers Free License")
    };
    QStringList lines;
    for (const QString& l : libs)
        lines << lead + l;
    return lines;
}

void TfrmAbout::FillLabels()
{
    setWindowTitle(TmtAppPaths::AppTitle());
    FLblVersion->setText(VersionText());
    FLblWeb->setText(TmtAppPaths::GetWebsite());
    FLblEmail->setText(TmtAppPaths::GetSupportEmail());
    FLblCopyright->setText(TmtAppPaths::GetCopyrightDesc());
    FLblCopyright->setToolTip(GetLangStr(QStringLiteral("sAboutVisitWebsite")));
    const QString reseller = TmtAppPaths::GetResellerDesc();
    FLblResellerDesc->setText(reseller);
    // The label takes up room in the column only when there is a reseller text; a hidden widget is
    // skipped by the layout.
    FLblResellerDesc->setVisible(!reseller.isEmpty());
    FLblLicences->setText(GetLangStr(QStringLiteral("sAboutLicences")));
    FLblCredits->setText(GetLangStr(QStringLiteral("sCredits")));
    FLblCredits->setToolTip(GetLangStr(QStringLiteral("sCredits")));
    FBtnClose->setText(GetLangStr(QStringLiteral("sCloseBtn")));
}

// The font sizes are part of the HTML, so a change of scale means building both texts anew. The
// name and slogan are therefore set here and not in FillLabels.
void TfrmAbout::ScaleControlsForCurrentDpi()
{
    FLblAppName->setText(AboutProductNameHtml(ScaleFontSize(32)));
    FLblSlogan->setText(QStringLiteral("<p style=\"font-size: %1pt\">%2</p>")
                            .arg(ScaleFontSize(15))
                            .arg(GetLangStr(QStringLiteral("lngProdSloganHtml"))));
}

void TfrmAbout::ShowAnimatedLoadingIndicator(bool aShow) { FFraProgress->setVisible(aShow); }

bool TfrmAbout::event(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Polish)
        FormPolished();
    return QDialog::event(aEvent);
}

// The order matters: the logo is made square and the dialog shrunk or grown to its contents before
// it is centred, as the position is worked out from the final size.
void TfrmAbout::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    FImgLogo->setFixedWidth(FImgLogo->height()); // square
    adjustSize();
    // Puts the window's centre on that of the screen area free of taskbars. For an area of 1920 by
    // 1040 at 0,0 and a window of 560 by 300, the centres are 959,519 and 279,149, so it moves to
    // 680,370.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmAbout::ShowCredits() { mtHelper->MsgBox(CreditLines().join(QLatin1Char('\n'))); }

bool TfrmAbout::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // Presses stay with the label; the release acts.
    if (aEvent->type() == QEvent::MouseButtonPress || aEvent->type() == QEvent::MouseButtonDblClick)
        return true;
    // Events other than mouse buttons, such as painting and tooltips, must go on to the widgets.
    // Swallowing presses above also keeps them from travelling up to mousePressEvent, which would
    // close the dialog before a link could act.
    if (aEvent->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(aWatched, aEvent);
    // Without a program that opens them (no browser, no mail program) the
    // person is told.
    if (aWatched == FLblWeb)
        TmtHelperFiles::OpenWebPage(QUrl::fromUserInput(FLblWeb->text()).toString());
    else if (aWatched == FLblEmail) {
        // Captures nothing, so it stays valid even if it is called after the dialog is gone. It
        // serves both as the callback and for a false result.
        const auto noMailProgram
            = [] { mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_NoMapiMailClient"))); };
        if (!KzShellLauncher().OpenUrl(QUrl(QStringLiteral("mailto:") + FLblEmail->text()), noMailProgram))
            noMailProgram();
    } else if (aWatched == FImgLogo || aWatched == FLblCopyright)
        TmtHelperFiles::OpenWebPage(TmtAppPaths::GetWebsite());
    else if (aWatched == FLblCredits)
        ShowCredits();
    else
        reject();
    return true;
}

namespace {

// The main window a key the splash got belongs to; nullptr while there is none.
QWidget* MainWindowBehindSplash(const QWidget* aSplash)
{
    // The visibility test skips a main window that has been created but not yet shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != aSplash && w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

} // namespace

// Returns true for the splash even when no main window is visible yet; the key is then dropped.
// Otherwise keyPressEvent would go on to reject and close the splash.
bool TfrmAbout::ForwardSplashKey(QKeyEvent* aEvent)
{
    if (this != FSplash)
        return false;
    // The splash reaches a key only when the window system gave it the focus
    // anyway: the main window takes the focus back, and the key goes on to
    // the widget focused there (the map, once it is loaded), as if typed there.
    if (QWidget* main = MainWindowBehindSplash(this)) {
        main->activateWindow();
        QApplication::setActiveWindow(main);
        // Passing the event's own type lets presses and releases share this path. If nothing in
        // the main window has had the focus, the window itself gets the key.
        KzSendKeyCopy(main->focusWidget() ? main->focusWidget() : main, *aEvent, aEvent->type());
    }
    aEvent->accept();
    return true;
}

void TfrmAbout::keyPressEvent(QKeyEvent* aEvent)
{
    if (ForwardSplashKey(aEvent))
        return;
    // The about box closes at any key, modifier keys alone too.
    aEvent->accept();
    // QDialog's own key handling is bypassed, so Esc and Enter get no special treatment and close
    // the box like the rest.
    reject();
}

void TfrmAbout::keyReleaseEvent(QKeyEvent* aEvent)
{
    if (!ForwardSplashKey(aEvent))
        QDialog::keyReleaseEvent(aEvent);
}

// The event filter consumes presses on the panel and its labels, so this is reached by a press on
// the dialog itself, such as on its thin edge.
void TfrmAbout::mousePressEvent(QMouseEvent* aEvent)
{
    aEvent->accept();
    reject();
}

// The dialog lives on the stack and exec blocks until it closes, so it must not get
// WA_DeleteOnClose as the splash does. FSplash stays untouched, which is what makes keys close
// this instance.
void TfrmAbout::ShowAboutBox(QWidget* aParent)
{
    TfrmAbout dlg(aParent);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.btnClose()->show();
    dlg.exec();
}

TfrmAbout* TfrmAbout::ShowSplash()
{
    if (FSplash)
        return FSplash;
    // Has no parent, so WA_DeleteOnClose is what frees it. The window flags are set before show,
    // because changing them on a visible widget hides it.
    FSplash = new TfrmAbout(nullptr);
    FSplash->setAttribute(Qt::WA_DeleteOnClose);
    FSplash->setWindowFlag(Qt::SplashScreen);
    // The splash never takes the keyboard: keys typed while the program
    // starts stay with the main window, for the map once it is there.
    FSplash->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    FSplash->setAttribute(Qt::WA_ShowWithoutActivating);
    FSplash->setFocusPolicy(Qt::NoFocus);
    // Refusing the focus on the window alone isn't enough, since each child has a focus policy of
    // its own, the Close button included.
    for (QWidget* w : FSplash->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    FSplash->ShowAnimatedLoadingIndicator(true);
    // Borderless, so the title is never seen; the version keeps window
    // searches by the program's title on the main window.
    FSplash->setWindowTitle(VersionText());
    FSplash->show();
    // Paints at once instead of waiting for the event loop, which may not run again until more of
    // the start-up work is done.
    FSplash->repaint();
    TKzWait().Guard(FSplash).Answer();
    return FSplash;
}

void TfrmAbout::CloseSplash()
{
    if (FSplash)
        FSplash->close(); // deletes itself; the reference clears
}
