// Qt's message box, for "/C" when it cannot open its dialog but Qt can reach
// a display: the reason in a window of the desktop's own look.

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <memory>

#include "platform/qt/qt_platform.h"

namespace plorvane::qt {

bool showQtMessage(int& argc, char** argv, const char* title, const char* text) {
    // Qt starts on the display the dialog would have used, unless it runs
    // already (the dialog's display opened, and its form failed).
    std::unique_ptr<DisplayPlatform> platform;
    if (!QApplication::instance()) {
        platform = openQtDialogDisplay(argc, argv);
        if (!platform) return false;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(title), QString::fromUtf8(text), QMessageBox::Ok);
    QObject::connect(&box, &QMessageBox::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    box.show();
    QApplication::exec();
    return true;
}

}  // namespace plorvane::qt
