#pragma once

// TmtHelper: the application-wide utility object. Its routines are grouped by
// concern into base classes, each in its own header, so a concern can grow
// without touching the others:
//   TmtHelperGeo   (MyUtilsGeo.h)   inch/pixel conversions, rectangles, hit tests
//   TmtHelperText  (MyUtilsText.h)  text measuring and wrapping; XML escaping,
//                                   numbering, date text, URL tests, languages
//
// A routine name may be overloaded within one base only: the same name in two
// bases makes every call through TmtHelper ambiguous.
//
// The one instance is reached through mtHelper (mtHelper->ConvertFloatX(...)).
// It is created on first use and lives until ReleaseMtHelper() or process exit;
// creating it needs no application object. GUI thread only.

#include "common/MyUtilsCtrl.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsGeo.h"
#include "common/MyUtilsMsg.h"
#include "common/MyUtilsText.h"

class TmtHelper : public TmtHelperGeo,
                  public TmtHelperText,
                  public TmtHelperFiles,
                  public TmtHelperMsg,
                  public TmtHelperCtrl
// Further concerns join here as bases: TmtHelperMsg (message boxes) and
// TmtHelperFiles (files, shell, mail).
{
public:
    TmtHelper();
    ~TmtHelper();
    TmtHelper(const TmtHelper&) = delete;
    TmtHelper& operator=(const TmtHelper&) = delete;
};

// The instance, created on first call.
TmtHelper& MtHelperInstance();
// Frees the instance (start-up/shut-down code calls it before the application
// object goes); a later use creates a new one.
void ReleaseMtHelper();

struct TmtHelperAccess {
    TmtHelper* operator->() const { return &MtHelperInstance(); }
    TmtHelper& operator*() const { return MtHelperInstance(); }
};
inline constexpr TmtHelperAccess mtHelper {};
