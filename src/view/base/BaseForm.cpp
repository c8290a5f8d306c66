/*
 * Scales forms to the screen, ties them to the interface skin and keeps chosen control properties
 * in an ini file. The first polish event scales the controls, registers the form with the skin
 * manager and applies the skin; closing and destruction both write the stored properties. A form
 * has these stored only after it calls InitUIStates; otherwise both save points do nothing.
 */
#include "view/base/BaseForm.h"

#include "common/MyUtilsGeo.h"
#include "common/mtAppPathsU.h"
#include "platform/mtIniFileU.h"
#include "view/base/AppSkinsU.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QVariant>
#include <cmath>

namespace {

constexpr int DesignDpi = 130;

// The Windows multiply-divide: a x b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // The 64-bit product cannot overflow, and half the divisor is added to the magnitude: 22 x 96
    // = 2112 gives (2112 + 65) / 130 = 16, and -22 gives -16.
    const long long p = (long long)a * b;
    const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return int(q);
}

int Scale(int aSize, int aMinimum, int aDpi)
{
    const int dpi = aDpi > 0 ? aDpi : TmtFormSupport::GetCurrentMonitorDpi();
    const int v = MulDiv(aSize, dpi, DesignDpi);
    return aMinimum != 0 && v < aMinimum ? aMinimum : v;
}

// "Component.Property" or "Property" (of the form itself).
QObject* TargetOf(QWidget* aForm, const QString& aEntry, QString& aProp)
{
    // Splits at the last dot, so "a.b.Text" means property Text of the child "a.b". Without such a
    // child the result is null, and both callers skip the entry.
    const qsizetype dot = aEntry.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        aProp = aEntry;
        return aForm;
    }
    aProp = aEntry.mid(dot + 1);
    return aForm->findChild<QObject*>(aEntry.left(dot));
}

} // namespace

// ------------------------------------------------------------------ TmtUIStates

TmtUIStates::TmtUIStates(QWidget* aForm, const QString& aIniFileName)
    : FForm(aForm)
    , FFileName(aIniFileName)
{
}

TmtUIStates::~TmtUIStates() = default;

void TmtUIStates::Load()
{
    try {
        if (!QFileInfo::exists(FFileName))
            return;
        TmtIniFile ini(FFileName);
        const QString section = FForm->objectName();
        // The keys come from the file, not from StoredProps, so that list may still be empty here.
        // Qt converts the text to the property's type.
        for (const QString& key : ini.ReadSection(section)) {
            QString prop;
            if (QObject* target = TargetOf(FForm, key, prop))
                target->setProperty(prop.toUtf8().constData(), ini.ReadString(section, key, QString()));
        }
    } catch (...) {
        // A damaged states file costs the saved states only.
    }
}

void TmtUIStates::Save()
{
    try {
        TmtIniFile ini(FFileName);
        const QString section = FForm->objectName();
        // Erasing first drops entries that are no longer listed or whose component is gone.
        ini.EraseSection(section);
        for (const QString& entry : StoredProps) {
            QString prop;
            if (QObject* target = TargetOf(FForm, entry, prop))
                ini.WriteString(section, entry, target->property(prop.toUtf8().constData()).toString());
        }
        if (ini.Modified())
            ini.TryUpdateFile();
    } catch (...) {
        // Saving the states is best effort; the form closes anyway.
    }
}

// ------------------------------------------------------------------ TmtFormSupport

TmtFormSupport::TmtFormSupport(QWidget* aForm)
    : FForm(aForm)
{
}

TmtFormSupport::~TmtFormSupport()
{
    // In TfrmBase this part is destroyed before the QWidget part, so the child controls still
    // exist and their properties can be read.
    if (FUIStates)
        FUIStates->Save();
    TAppSkinManager::Inst().UnregisterForm(this);
}

int TmtFormSupport::GetCurrentMonitorDpi() { return TmtHelperGeo::PixPerInchX(); }

float TmtFormSupport::GetCurrentMonitorDpiVsDesignTimeDpiRate()
{
    return float(GetCurrentMonitorDpi()) / float(DesignDpi);
}

int TmtFormSupport::ScaleFontSize(int aSize, int aMinimum, int aDpi) { return Scale(aSize, aMinimum, aDpi); }

int TmtFormSupport::ScaleControlSize(int aSize, int aMinimum, int aDpi)
{
    return Scale(aSize, aMinimum, aDpi);
}

int TmtFormSupport::GetScaledIconSize(int aDpi) { return ScaleControlSize(22, 22, aDpi); }

void TmtFormSupport::InitUIStates()
{
    // Loading happens at once, so the form's object name and child controls must be set up before
    // this call.
    FUIStates = std::make_unique<TmtUIStates>(FForm, TmtAppPaths::GetWindowStatesFileName());
    FUIStates->Load();
}

void TmtFormSupport::FormPolished()
{
    if (FPolished)
        return;
    // Set before the virtual calls, so a polish event arriving during them cannot repeat the
    // setup.
    FPolished = true;
    ScaleControlsForCurrentDpi();
    TAppSkinManager::Inst().RegisterForm(this);
    UIThemeSwitched();
}

void TmtFormSupport::FormClosed()
{
    if (FUIStates)
        FUIStates->Save();
}

// ------------------------------------------------------------------ TfrmBase

TfrmBase::TfrmBase(QWidget* aParent)
    : QWidget(aParent)
    , TmtFormSupport(this)
{
}

TfrmBase::~TfrmBase() = default;

void TfrmBase::SetFocus()
{
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus();
}

bool TfrmBase::event(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Polish)
        FormPolished();
    return QWidget::event(aEvent);
}

void TfrmBase::closeEvent(QCloseEvent* aEvent)
{
    FormClosed();
    QWidget::closeEvent(aEvent);
}
