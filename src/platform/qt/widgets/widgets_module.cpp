// The entry point of the dialog module: the widgets application and the
// dialog form, for the Qt platform that loads this module.

#include <QApplication>
#include <QFont>
#include <QScreen>

#include "platform/qt/dialog_module.h"
#include "platform/qt/widgets/widgets_dialog_form.h"

namespace plorvane::qt {
namespace {

QGuiApplication* makeApplication(int& argc, char** argv) {
    auto* app = new QApplication(argc, argv);
    // The form decides when the program ends, not the last window.
    app->setQuitOnLastWindowClosed(false);
    // Dialog layouts are given in pixels (twips): the font goes by pixels
    // too, whatever the screen's dots per inch.
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    return app;
}

std::unique_ptr<DialogForm> createDialogForm(DialogHost& host) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return nullptr;
    return std::make_unique<WidgetDialogForm>(host, *screen);
}

const DialogModule kModule{PLORVANE_DIALOG_INTERFACE, &makeApplication, &createDialogForm};

}  // namespace
}  // namespace plorvane::qt

extern "C" __attribute__((visibility("default"))) const plorvane::qt::DialogModule* plorvane_qt_dialog_module() {
    return &plorvane::qt::kModule;
}
