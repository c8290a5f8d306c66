#pragma once

// The user's UI scale: one factor for the program's font and control sizes,
// kept as the parameter "confCustomUiScale" (default "1") in the parameter
// store Params.ini, a per-user file in a folder named after the program file.
// TKzUIScaleHelper turns design-time sizes into scaled ones.

#include <QString>

class TKzUIScaleHelper {
public:
    // Reads the factor from the parameter store (KzParamsIniFileName()).
    TKzUIScaleHelper(int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml);
    // Reads the factor from the given Params.ini.
    TKzUIScaleHelper(
        int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml, const QString& aParamsIniFile);

    float UserCustomScale() const { return FUserCustomScale; }
    // Stores the factor and recomputes the scaled font size (not the HTML one).
    void SetUserCustomScale(float Value);
    int DesignTimeFontSizePt() const { return FDesignTimeFontSizePt; }
    int ScaledFontSizeInPoint() const { return FScaledFontSizeInPoint; }
    // The design-time HTML font size, not multiplied by the factor.
    int ScaledHtmlFontSizePt() const { return FScaledHtmlFontSizePt; }

    // factor x aOriginalPoint rounded half to even; unchanged for a factor of
    // exactly 0 or 1.
    int ScaleFontSize(int aOriginalPoint) const;
    // ScaleFontSize, raised to aMinSize when aMinSize is not 0.
    int ScaleControlSize(int aOriginalSize, unsigned short aMinSize) const;

private:
    void Init(int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml, const QString& aParamsIniFile);

    float FUserCustomScale = 1.0f;
    int FDesignTimeFontSizePt = 0;
    int FScaledFontSizeInPoint = 0;
    int FScaledHtmlFontSizePt = 0;
};

// The parameter store: Params.ini in "<user data folder>/<program file name>/".
// Parameters are keys of the section "Params"; a parameter that is not stored
// reads as its registered default.
QString KzParamsIniFileName();
inline const QString& KzParamsSection()
{
    static const QString s = QStringLiteral("Params");
    return s;
}
// The default text of a registered parameter ("confUIFontScale" and
// "confCustomUiScale" are registered with "1"); empty for an unknown one.
QString KzParamDefault(const QString& aName);
// The stored text of a parameter, or its default.
QString KzReadParam(const QString& aParamsIniFile, const QString& aName);
