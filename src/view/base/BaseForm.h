#pragma once

// The base of the program's windows. TfrmBase (a widget: views, their
// container, sidebars, pickers) and the dialog bases of BaseDlgForm.h share
// TmtFormSupport: sizes given for the design basis of 130 pixels per inch are
// scaled to the screen, the form follows changes of the interface skin
// (UIThemeSwitched), and a form may keep chosen control properties in
// WindowStates.ini (InitUIStates).
//
// Life cycle: when a form is first polished (before it is first shown, after
// its constructors have run) it calls ScaleControlsForCurrentDpi and
// UIThemeSwitched once and registers for skin changes; it unregisters when it
// is destroyed. A form created after a skin change therefore starts in the new
// skin's colours.

#include <QStringList>
#include <QWidget>
#include <memory>

class TmtIniFile;

// The control-state store of a form: the properties named in StoredProps
// ("Component.Property", or "Property" for the form itself), kept in the
// form's section (its object name) of an ini file.
class TmtUIStates {
public:
    TmtUIStates(QWidget* aForm, const QString& aIniFileName);
    ~TmtUIStates();
    QStringList StoredProps;
    const QString& FileName() const { return FFileName; }
    // Reads the form's section and assigns each value whose component exists;
    // failures are ignored (the form keeps its design values).
    void Load();
    // Erases the section and writes every listed property as text; failures are ignored.
    void Save();

private:
    QWidget* FForm;
    QString FFileName;
};

// What every form base shares (the scaling rules are static: code without a
// form uses them too).
class TmtFormSupport {
public:
    virtual ~TmtFormSupport();

    // The screen's pixels per inch.
    static int GetCurrentMonitorDpi();
    // Current dpi / 130.
    static float GetCurrentMonitorDpiVsDesignTimeDpiRate();
    // aSize x dpi / 130 rounded half away from zero (the multiply-divide rule);
    // not below aMinimum when it is not 0. aDpi 0: the screen's.
    static int ScaleFontSize(int aSize, int aMinimum = 0, int aDpi = 0);
    static int ScaleControlSize(int aSize, int aMinimum = 0, int aDpi = 0);
    // ScaleControlSize(22, 22): icon-group icons, never below 22.
    static int GetScaledIconSize(int aDpi = 0);

    // Forms that resize grid rows, icons or fonts for a screen other than
    // 130 dpi override it (called once, before the first show).
    virtual void ScaleControlsForCurrentDpi() { }
    // Forms that paint with skin colours of their own override it (called
    // before the first show and after every skin change).
    virtual void UIThemeSwitched() { }

    // Creates and loads the control-state store (WindowStates.ini in the
    // per-user data folder); failures while loading are ignored.
    void InitUIStates();
    TmtUIStates* UIStates() const { return FUIStates.get(); }

protected:
    explicit TmtFormSupport(QWidget* aForm);
    // Called by the concrete bases on the first polish.
    void FormPolished();
    // Called when the form closes: saves the control states.
    void FormClosed();

private:
    QWidget* FForm;
    std::unique_ptr<TmtUIStates> FUIStates;
    bool FPolished = false;
};

class TfrmBase : public QWidget, public TmtFormSupport {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* aParent = nullptr);
    ~TfrmBase() override;

    // Focuses the form only when it can take the focus.
    virtual void SetFocus();

protected:
    bool event(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
};
