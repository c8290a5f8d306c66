#pragma once

// The topic text editor's control: a rich text edit whose whole text and
// selection are read and replaced as plain strings, and which also accepts RTF
// text (a string starting with "{\rtf" or "{urtf", any case) in the same
// properties; RTF goes through the RTF reader (platform/rtf). A text that the
// reader does not take as RTF is inserted as plain text.

#include "kz/widgets/mtTextEditsU.h"

class TmtRichEdit : public TmtTextEdit {
    Q_OBJECT
public:
    explicit TmtRichEdit(QWidget* aParent = nullptr);

    // The whole text; line breaks are "\n".
    QString WideText() const;
    // RTF replaces the whole content with formatted text. A plain text replaces
    // it when it differs; the same text again changes nothing and signals nothing.
    void SetWideText(const QString& aValue);
    QString WideSelText() const;
    // RTF is inserted formatted at the selection; a plain text replaces the
    // selection unchanged.
    void SetWideSelText(const QString& aValue);
};
