/*
 * Turns a stored scale factor into font and control sizes. Both constructors end in Init, which
 * reads the factor through KzReadParam, so a missing key yields the text of KzParamDefault. The
 * scaled font size is cached then and again on each SetUserCustomScale, while ScaleControlSize
 * computes on request. Both go through ScaleFontSize and so round alike. The factor is never
 * written back here.
 */
#include "kz/KzUIScaleHelperU.h"

#include "platform/mtIniFileU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

QString KzParamsIniFileName()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QCoreApplication::applicationName();
    return base + QLatin1Char('/') + program + QStringLiteral("/Params.ini");
}

QString KzParamDefault(const QString& aName)
{
    if (aName == QLatin1String("confUIFontScale") || aName == QLatin1String("confCustomUiScale"))
        return QStringLiteral("1");
    return QString();
}

QString KzReadParam(const QString& aParamsIniFile, const QString& aName)
{
    const TmtIniFile ini(aParamsIniFile);
    return ini.ReadString(KzParamsSection(), aName, KzParamDefault(aName));
}

TKzUIScaleHelper::TKzUIScaleHelper(int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml)
{
    Init(aDesignTimeFontSizePt, aDesignTimeFontSizePtForHtml, KzParamsIniFileName());
}

TKzUIScaleHelper::TKzUIScaleHelper(
    int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml, const QString& aParamsIniFile)
{
    Init(aDesignTimeFontSizePt, aDesignTimeFontSizePtForHtml, aParamsIniFile);
}

void TKzUIScaleHelper::Init(
    int aDesignTimeFontSizePt, int aDesignTimeFontSizePtForHtml, const QString& aParamsIniFile)
{
    // The stored text may use "." or "," as decimal separator; a text that is no
    // number leaves the factor at 1.
    QString text = KzReadParam(aParamsIniFile, QStringLiteral("confCustomUiScale")).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    FUserCustomScale = ok && std::isfinite(v) ? float(v) : 1.0f;
    FDesignTimeFontSizePt = aDesignTimeFontSizePt;
    // Needs the factor and the design-time size, so both are set first.
    FScaledFontSizeInPoint = ScaleFontSize(FDesignTimeFontSizePt);
    FScaledHtmlFontSizePt = aDesignTimeFontSizePtForHtml;
}

void TKzUIScaleHelper::SetUserCustomScale(float Value)
{
    FUserCustomScale = Value;
    // Starts from the design-time size, not the last scaled one, so repeated changes do not pile
    // up rounding errors.
    FScaledFontSizeInPoint = ScaleFontSize(FDesignTimeFontSizePt);
}

int TKzUIScaleHelper::ScaleFontSize(int aOriginalPoint) const
{
    if (FUserCustomScale == 0.0f || FUserCustomScale == 1.0f)
        return aOriginalPoint;
    // The product in single precision, as stored; halves go to the even neighbour.
    const float product = FUserCustomScale * float(aOriginalPoint);
    // nearbyint follows the current rounding mode, by default half to even: 1.25 x 10 = 12.5 gives
    // 12, 1.5 x 9 = 13.5 gives 14.
    return int(std::nearbyint(product));
}

int TKzUIScaleHelper::ScaleControlSize(int aOriginalSize, unsigned short aMinSize) const
{
    const int size = ScaleFontSize(aOriginalSize);
    // The minimum itself is not scaled: factor 0.5, size 20 and minimum 16 give 10, raised to 16.
    if (aMinSize != 0 && size < aMinSize)
        return aMinSize;
    return size;
}
