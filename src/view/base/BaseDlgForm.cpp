/*
 * Provides two dialog shells with an OK and a Cancel button, and a prompt for a link caption. Both
 * shells end with result 1 for OK and 2 for Cancel, and both pass through a done override that
 * calls FormClosed before Qt closes the dialog. Their event overrides call FormPolished when the
 * widget is polished and fit the window to its title when it is shown. The second shell differs by
 * its scaled sizes and its separate client and bottom panels.
 */
#include "view/base/BaseDlgForm.h"

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzDialogKeysU.h"
#include "kz/widgets/KzUiUtils.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

// ------------------------------------------------------------------ TfrmBaseDlg

TfrmBaseDlg::TfrmBaseDlg(QWidget* aParent)
    : QDialog(aParent)
    , TmtFormSupport(this)
    , FContent(new QWidget(this))
    , FBtnOK(new QPushButton(GetLangStr(QStringLiteral("s_BaseDlg_OK")), this))
    , FBtnCancel(new QPushButton(GetLangStr(QStringLiteral("s_BaseDlg_Cancel")), this))
{
    // Closed, the dialog gives the keys back at once where they were.
    KzStartDialogKeys();
    FBtnOK->setObjectName(QStringLiteral("btnOK"));
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The default button is the one that Enter presses in a dialog.
    FBtnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FBtnOK);
    buttons->addWidget(FBtnCancel);
    auto* main = new QVBoxLayout(this);
    // Stretch 1 gives all extra height to the content; the button row keeps its own.
    main->addWidget(FContent, 1);
    main->addLayout(buttons);
    // 1 equals QDialog::Accepted. The 2 used for Cancel is not QDialog::Rejected, which is 0, so a
    // caller should compare with these numbers.
    connect(FBtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(FBtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

TfrmBaseDlg::~TfrmBaseDlg() = default;

bool TfrmBaseDlg::event(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Polish)
        FormPolished();
    else if (aEvent->type() == QEvent::Show)
        KzFitWindowToTitle(this); // the window manager shows the whole title
    return QDialog::event(aEvent);
}

void TfrmBaseDlg::keyPressEvent(QKeyEvent* aEvent)
{
    // Key preview: Esc reaches the dialog from any child that does not take it.
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        // QDialog would answer Esc with reject and the result 0; ending here gives the same 2 as
        // the Cancel button. Esc with a modifier is left to QDialog.
        done(2);
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

void TfrmBaseDlg::done(int aResult)
{
    // QDialog's own reject, used when the window is closed, also ends in done, so FormClosed runs
    // on that path too.
    FormClosed();
    QDialog::done(aResult);
}

// ------------------------------------------------------------------ TfrmBaseDlgEx

TfrmBaseDlgEx::TfrmBaseDlgEx(QWidget* aParent)
    : QDialog(aParent)
    , TmtFormSupport(this)
    , FPnlBottom(new QWidget(this))
    , FPnlClient(new QWidget(this))
    , FBtnOK(new QPushButton(GetLangStr(QStringLiteral("s_BaseDlg_OK")), FPnlBottom))
    , FBtnCancel(new QPushButton(GetLangStr(QStringLiteral("s_BaseDlg_Cancel")), FPnlBottom))
{
    // The buttons are created as children of FPnlBottom, so the class must declare that member
    // before them: members are initialised in the order of their declaration.
    KzStartDialogKeys();
    FPnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    FPnlClient->setObjectName(QStringLiteral("pnlClient"));
    FBtnOK->setObjectName(QStringLiteral("btnOK"));
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FBtnOK->setDefault(true);
    const QSize buttonSize(ScaleControlSize(106), ScaleControlSize(40));
    FBtnOK->setMinimumSize(buttonSize);
    FBtnCancel->setMinimumSize(buttonSize);
    // Button height plus the margins above and below: 40 + 20 + 20 = 80. Change the three
    // together.
    FPnlBottom->setFixedHeight(ScaleControlSize(80));
    const int m = ScaleControlSize(20);
    auto* bottom = new QHBoxLayout(FPnlBottom);
    // No left margin is needed, as the stretch pushes the buttons to the right.
    bottom->setContentsMargins(0, m, m, m);
    bottom->setSpacing(m);
    bottom->addStretch(1);
    bottom->addWidget(FBtnOK);
    bottom->addWidget(FBtnCancel);
    auto* main = new QVBoxLayout(this);
    // Without margins both panels reach the edges of the window.
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(FPnlClient, 1);
    main->addWidget(FPnlBottom);
    connect(FBtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(FBtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

TfrmBaseDlgEx::~TfrmBaseDlgEx() = default;

bool TfrmBaseDlgEx::event(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Polish)
        FormPolished();
    else if (aEvent->type() == QEvent::Show)
        KzFitWindowToTitle(this); // the window manager shows the whole title
    return QDialog::event(aEvent);
}

void TfrmBaseDlgEx::done(int aResult)
{
    FormClosed();
    QDialog::done(aResult);
}

// ------------------------------------------------------------------ caption box

bool DoInputExtraLinkCaption(QString& aCaption)
{
    const QString text = GetLangStr(QStringLiteral("sInputRelationCap"));
    // Edits a copy, so aCaption stays unchanged when the user cancels and the function returns
    // false.
    QString value = aCaption;
    if (!UiService().InputQuery(text, text, value))
        return false;
    aCaption = value;
    return true;
}
