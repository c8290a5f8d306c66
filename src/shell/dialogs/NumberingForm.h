#pragma once

// "Numbering for current selected topics": how the sub-topics of the
// selected topics are numbered, level by level. A predefined scheme fills
// ten levels at once; "Level to Apply" keeps as many rows as it says; each
// row has a numbering type and a separator. The result is the format string
// the controller parses: one line per level, "level;type;prefix;separator"
// ended by CR LF, always four fields (an empty prefix, and an empty
// separator for "No separator"). "Remove Numbering" closes with OK and sets
// IsRemoveNumbering instead.

#include "view/base/BaseDlgForm.h"

#include <QStringList>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TfrmNumbering : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmNumbering(QWidget* aParent = nullptr);
    ~TfrmNumbering() override;

    // One line per grid row: "<row + 1>;<type code>;;<separator>\r\n".
    QString GetNumberingFormatString() const;
    bool IsRemoveNumbering() const { return FIsRemoveNumbering; }

    // The item texts of the two drop-down columns, index-aligned with their codes.
    static QStringList TypeItems();
    static QStringList SeparatorItems();
    static QStringList Schemes();

    QComboBox* cmbSchema() const { return FCmbSchema; }
    QSpinBox* spinLevel() const { return FSpinLevel; }
    QTableWidget* grdSettings() const { return FGrdSettings; }
    QPushButton* btnRemoveNumbering() const { return FBtnRemoveNumbering; }

    // The texts of a row's type and separator cells.
    QString TypeText(int aRow) const;
    QString SeparatorText(int aRow) const;

private:
    void SetRowCount(int aCount);
    void SetCell(int aRow, int aColumn, const QString& aText);
    void cmbSchemaChange(int aIndex);

    QStringList FTypeCodes;
    QStringList FSeparatorCodes;
    bool FIsRemoveNumbering = false;
    QComboBox* FCmbSchema;
    QSpinBox* FSpinLevel;
    QTableWidget* FGrdSettings;
    QPushButton* FBtnRemoveNumbering;
};
