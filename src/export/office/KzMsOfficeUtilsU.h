#pragma once

// The office helpers of the utility family: the details of an office error
// for a message, and LibreOffice, which the program runs (when it is
// installed) only to turn the Office Open XML files it writes and reads into
// and out of the older binary formats.
//
// LibreOffice runs headless as its own process with a profile of the
// program's own (one per run, removed at exit), on an argument list (never a
// shell line); a running LibreOffice of the user neither blocks nor takes the
// job. A conversion runs on the thread that asks for it (a worker under a
// progress window, see kz/KzProgressU.h), which waits for LibreOffice and
// stops it when the work is cancelled. Documents are converted, not opened
// for editing: their macros do not run.
//
// A document converted may name pictures and other documents on the
// network, which LibreOffice would fetch: the network is kept out of it. It
// runs in a network namespace of its own with no interface but a loopback
// that is down (made through a user namespace, which needs no privilege
// where the system allows unprivileged ones), and its profile sends every
// web and FTP request to a proxy on a closed port of this machine, which
// keeps the requests in where the namespace cannot be made.

#include "platform/mtExceptions.h"

#include <QString>

// A failure of an office helper that carries a code: the converter's exit
// status, or the zip layer's error number; Source names what failed.
class EKzOfficeError : public Exception {
public:
    EKzOfficeError(const QString& aMessage, int aErrorCode, const QString& aSource = QString());
    int ErrorCode() const { return FErrorCode; }
    const QString& Source() const { return FSource; }

private:
    int FErrorCode;
    QString FSource;
};

class TKzMsOfficeUtils {
public:
    TKzMsOfficeUtils() = delete;

    // The message of aError with the office error details: "; ErrorCode: "
    // and the code for an office error that has one, and with aWithSource
    // also "; ErrorSource: " and its source when it names one. Every other
    // exception gives its message unchanged.
    static QString GetOleErrorDetails(const std::exception& aError, bool aWithSource);

    // The LibreOffice program on the PATH ("soffice" or "libreoffice"); empty when none.
    static QString FindOffice();

    // Converts aSource into aTarget with LibreOffice's converter filter
    // aFilter ("ppt", "doc", "docx:MS Word 2007 XML", "pdf"). The target is
    // replaced in one step once the conversion is complete; a failed one
    // leaves no file behind and an existing target as it was. Without
    // LibreOffice raises EKzOfficeError with the text of key
    // "lngNeedLibreOffice" naming aPackage (the Debian package to install);
    // a failed conversion raises EKzOfficeError with LibreOffice's output;
    // a conversion cancelled through the calling thread's progress
    // (KzCurrentProgress) stops LibreOffice and raises EKzCancelled. A
    // source whose content is not of the kind its extension names (a ".doc"
    // that is no Word, RTF or Office Open XML document, a ".ppt" that is no
    // PowerPoint document) is refused before LibreOffice starts, with an
    // EKzOfficeError that names the file: LibreOffice would read it as text.
    static void ConvertWithOffice(
        const QString& aSource, const QString& aTarget, const QString& aFilter, const QString& aPackage);
    // ConvertWithOffice on a worker thread under a progress window that can
    // cancel it (called on the GUI thread; elsewhere it simply converts).
    // Cancelled: EKzCancelled, no file written.
    static void ConvertWithOfficeInBackground(
        const QString& aSource, const QString& aTarget, const QString& aFilter, const QString& aPackage);

    // Whether conversions run in a network namespace of their own (on by
    // default; where one cannot be made they run without). Tests turn it off
    // to show that the profile's settings alone keep the requests in.
    static void SetNetworkNamespace(bool aOn);
};
