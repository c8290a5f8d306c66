#pragma once

// Delphi-compatible Format: "%" [index ":"] ["-"] [width] ["." prec] type,
// types d u e f g n m p s x (any case), "*" for width or precision from the
// arguments, "%%" for a percent sign. A directive that does not fit its
// argument (or a missing argument) raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument".

#include <QString>
#include <QVariant>
#include <QVariantList>

QString DelphiFormat(const QString& aFormat, const QVariantList& aArgs);
