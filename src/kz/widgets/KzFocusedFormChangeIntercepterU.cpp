/*
 * Turns Qt's focusChanged signal into leave and enter calls on the forms concerned. The signal
 * runs ActiveControlChanged, which finds the form of the focused widget, compares it with the one
 * remembered in FLastForm and makes calls only when they differ. GetInst merely creates the
 * object: no signal is heard until InstallIntercepter is called, and that needs an existing
 * application object.
 */
#include "kz/widgets/KzFocusedFormChangeIntercepterU.h"

#include <QApplication>
#include <QWidget>

namespace {
std::unique_ptr<TKzFocusedFormChangeIntercepter>& IntercepterSlot()
{
    static std::unique_ptr<TKzFocusedFormChangeIntercepter> slot;
    return slot;
}
}

TKzFocusedFormChangeIntercepter& TKzFocusedFormChangeIntercepter::GetInst()
{
    auto& slot = IntercepterSlot();
    if (!slot) {
        slot.reset(new TKzFocusedFormChangeIntercepter());
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { IntercepterSlot().reset(); });
    }
    return *slot;
}

void TKzFocusedFormChangeIntercepter::FreeInst() { IntercepterSlot().reset(); }

TKzFocusedFormChangeIntercepter::~TKzFocusedFormChangeIntercepter() { UninstallIntercepter(); }

void TKzFocusedFormChangeIntercepter::InstallIntercepter()
{
    if (FInstalled || !qApp)
        return;
    FConnection = connect(qApp, &QApplication::focusChanged, this, [this] { ActiveControlChanged(); });
    FInstalled = true;
}

void TKzFocusedFormChangeIntercepter::UninstallIntercepter()
{
    if (!FInstalled)
        return;
    disconnect(FConnection);
    FInstalled = false;
}

QWidget* TKzFocusedFormChangeIntercepter::FormOf(QWidget* aControl)
{
    for (QWidget* w = aControl; w; w = w->parentWidget())
        if (dynamic_cast<IFocusedFormChangeEventReceiver*>(w))
            return w;
    return aControl ? aControl->window() : nullptr;
}

void TKzFocusedFormChangeIntercepter::ActiveControlChanged()
{
    QWidget* form = FormOf(QApplication::focusWidget());
    if (form == FLastForm)
        return;
    // FLastForm is a QPointer, so a form destroyed since then reads as null and gets no call.
    if (auto* left = dynamic_cast<IFocusedFormChangeEventReceiver*>(FLastForm.data()))
        left->FocusLeftForm();
    // Set between the two calls: LastForm() still gives the old form inside FocusLeftForm and
    // already the new one inside FocusEnteredForm.
    FLastForm = form;
    if (auto* entered = dynamic_cast<IFocusedFormChangeEventReceiver*>(form))
        entered->FocusEnteredForm();
}
