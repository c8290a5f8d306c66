#pragma once

// TfrmOptions: the modal "Options" dialog over the program settings
// (settings.ini). Opening loads every control from the settings; OK writes
// them, saves settings.ini (only changed values change in the file, which is
// replaced atomically), registers a changed tray hot key again and redraws
// the open maps when a display setting changed; Cancel writes nothing.
// Ctrl+Tab and Ctrl+Shift+Tab move between the pages.

#include "view/base/BaseDlgForm.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;

class TfrmOptions : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* aParent = nullptr);
    ~TfrmOptions() override;

    // Opens on "General" and points to the home map field; True on OK.
    bool ShowHompmapSetting();
    // Opens on "Map View" and points to the relationship caption style; True on OK.
    bool ShowRelationStyleSetting();

    // What OK does, without closing: writes the settings and answers whether
    // a display setting changed (the open maps were redrawn then).
    bool ApplySettings();
    // Views redrawn by the last ApplySettings.
    int RedrawnViews() const { return FRedrawnViews; }

    QTabWidget* tcOptions() const { return FPages; }
    QLineEdit* edtHomemap() const { return FEdtHomemap; }
    QFontComboBox* cmbTopicFont() const { return FCmbTopicFont; }
    QRadioButton* rbAlongCaption() const { return FRbAlong; }
    QRadioButton* rbHorzCaption() const { return FRbHorz; }
    QCheckBox* chkUppercaseFirstLetter() const { return FChkUpper; }
    QLineEdit* edtTrayIconHK() const { return FEdtTrayHK; }
    QPushButton* btnDefineTrayIconHK() const { return FBtnDefineHK; }
    QPushButton* btnRemoveTrayIconHK() const { return FBtnRemoveHK; }
    QLineEdit* edtInboxCaptureHK() const { return FEdtCaptureHK; }
    QComboBox* cmbSpellCheckerLang() const { return FCmbSpell; }
    QComboBox* cmbCheckUpdatesUnit() const { return FCmbUpdates; }
    // The update server's address; empty: none.
    QLineEdit* edtUpdateServer() const { return FEdtUpdateServer; }

protected:
    void done(int aResult) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QWidget* AddPage(const QString& aCaption, const QString& aName);
    void LoadFromSettings();
    void SpecifyHomemap();
    void DefineTrayHotKey();

    QTabWidget* FPages;
    QLineEdit* FEdtHomemap;
    QSpinBox* FEdtMinLines;
    QSpinBox* FEdtMinCols;
    QSpinBox* FEdtWordWrap;
    QComboBox* FCmbSpell;
    QSpinBox* FEdtImgWidth;
    QSpinBox* FEdtImgHeight;
    QRadioButton* FRbAlong;
    QRadioButton* FRbHorz;
    QCheckBox* FChkShapeAA;
    QCheckBox* FChkTextAA;
    QComboBox* FCmbAALevel;
    QFontComboBox* FCmbTopicFont;
    QCheckBox* FChkUpper;
    QLineEdit* FEdtTrayHK;
    QPushButton* FBtnDefineHK;
    QPushButton* FBtnRemoveHK;
    QLineEdit* FEdtCaptureHK;
    QComboBox* FCmbUpdates;
    QLineEdit* FEdtUpdateServer;
    QTimer* FHomemapTimer;
    QTimer* FRelationTimer;
    bool FNeedRedraw = false;
    int FRedrawnViews = 0;
};
