// A dialog form with one control of each kind, a menu bar and a picture
// window, on the real Qt platform of the dialog module (loaded as the
// program loads it), for the end-to-end test of the dialog's controls. Every event it gets is written as one line to the log file:
//
//   dialog_probe LOG
//
// The surface shows a known pattern: red = x mod 256, green = y mod 256,
// blue 0x55 at (x, y) of the drawing area (0xAA after a right click).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/qt/dialog_module_loader.h"

using namespace plorvane;

namespace {

constexpr int kTwips = kTwipsPerPixel;
TwipRect at(int x, int y, int w, int h) { return TwipRect{x * kTwips, y * kTwips, w * kTwips, h * kTwips}; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: dialog_probe LOG\n";
        return 2;
    }
    std::ofstream log(argv[1], std::ios::app);
    auto say = [&log](const std::string& line) { log << line << std::endl; };

    const qt::LoadedDialogModule module = qt::loadDialogModule();
    if (!module.module) {
        std::cerr << module.error << '\n';
        return 5;
    }
    std::unique_ptr<DisplayPlatform> platform = module.module->openDisplay(argc, argv);
    if (!platform) return 3;
    std::unique_ptr<DialogForm> form = platform->createDialogForm();
    if (!form) return 4;

    Surface surface(form->width(), form->height());
    const auto paintPattern = [&surface](int blue) {
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                surface.row(y)[x] = static_cast<Colour>((x & 0xFF) + 256 * (y & 0xFF) + 65536 * blue);
    };
    paintPattern(0x55);
    form->setSurface(&surface);

    Button& button = form->addButton(at(20, 20, 80, 30));
    button.setCaption("&Go");
    button.setClickHandler([&] { say("click button"); });

    Label& label = form->addLabel(at(120, 20, 100, 20));
    label.setCaption("Label");
    label.setBackground(0xFF8040);

    TextField& field = form->addTextField(at(20, 70, 60, 20));
    field.setMaxLength(3);
    field.setChangeHandler([&] { say("change " + field.text()); });
    field.setKeyUpHandler([&] { say("keyup " + field.text()); });
    field.setText("7");

    // Text set by the program is not cut to the limit.
    TextField& longField = form->addTextField(at(20, 240, 60, 20));
    longField.setMaxLength(2);
    longField.setText("long");

    CheckBox& check = form->addCheckBox(at(20, 110, 100, 30));
    check.setCaption("Check me");
    check.setBackground(0x00FFFF);
    check.setClickHandler([&] { say("check " + std::to_string(check.value())); });

    OptionButton& option1 = form->addOptionButton(at(20, 150, 100, 30));
    OptionButton& option2 = form->addOptionButton(at(20, 190, 100, 30));
    option1.setCaption("One");
    option2.setCaption("Two");
    option1.setSelected(true);
    option2.setClickHandler([&] {
        say("option2 " + std::to_string(option2.selected()) + " option1 " + std::to_string(option1.selected()));
    });

    ListBox& list = form->addListBox(at(150, 70, 120, 100));
    list.setEntries({"alpha", "beta", "gamma"});
    list.setClickHandler([&] { say("list " + std::to_string(list.selectedIndex())); });

    // Menus with their access keys, the first letters.
    const auto keyed = [](MenuItem& item) -> MenuItem& {
        item.setAccessKey(item.caption()[0]);
        return item;
    };
    MenuItem& file = keyed(form->addMenu("File"));
    MenuItem& open = keyed(file.addItem("Open"));
    open.setChecked(true);
    open.setClickHandler([&] { say("menu open checked=" + std::to_string(open.checked())); });
    MenuItem& mode = keyed(file.addItem("Mode"));
    keyed(mode.addItem("Fast")).setClickHandler([&] { say("menu fast"); });
    MenuItem& secret = keyed(form->addMenu("Secret"));
    keyed(secret.addItem("Hidden")).setClickHandler([&] { say("menu hidden"); });
    secret.setVisible(false);
    MenuItem& options = keyed(form->addMenu("Options"));
    keyed(options.addItem("First")).setClickHandler([&] { say("menu first"); });
    // An entry on the bar itself; its caption holds an "&" of its own.
    MenuItem& quit = form->addMenu("Quit & go");
    quit.setAccessKey('Q');
    quit.setClickHandler([&] { say("menu quit"); });

    form->setKeyHandler([&](Key key) {
        say(key == Key::Escape ? "key escape" : "key other");
        return false;
    });
    std::unique_ptr<PictureWindow> sprite;
    form->setMousePressHandler([&](const FormMousePress& p) {
        say("mouse " + std::to_string(p.button) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        // The middle button moves the sprite there; the right one draws a
        // new picture, the pattern with blue 0xAA.
        if (p.button == 4 && sprite) sprite->move(p.x, p.y);
        if (p.button == 2) {
            paintPattern(0xAA);
            form->refresh();
        }
    });
    form->setCloseRequestHandler([&] {
        say("close");
        form->close();
        platform->quit(0);
    });

    form->show();
    // The sprite: 60 x 60 of red, partly under the button; made after the
    // controls' windows, and still below them.
    Surface spriteSurface(60, 60, 0x0000FF);
    sprite = form->createPictureWindow();
    sprite->setSurface(&spriteSurface);
    sprite->move(60, 30);
    sprite->refresh();
    sprite->setVisible(true);

    say("ready " + std::to_string(form->width()) + " " + std::to_string(form->height()) + " long=" +
        longField.text());
    return platform->run();
}
