#include "platform/mtIconFont.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdlib>

int main(int argc, char** argv)
{
    // With TZ unset the C library checks the zone file again on every
    // local-time conversion; map files convert one date per archive entry.
    // Naming the system zone keeps it loaded once (a change of the system zone
    // is then seen at the next start).
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brindlecove"));

    if (!TmtIconFont::Register()) {
        QMessageBox::critical(nullptr, QStringLiteral("Brindlecove"),
            QStringLiteral("The icon font \"Material Design Icons\" was not found.\n"
                           "Run scripts/setup.sh to install it, or point BRINDLECOVE_MDI_FONT at "
                           "materialdesignicons-webfont.ttf."));
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brindlecove"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
