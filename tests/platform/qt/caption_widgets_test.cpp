// The dialog's captions on Qt's offscreen platform: the shown captions of one
// kind in a window are drawn at one size, the largest at which all of them
// fit their boxes, and hidden controls or other kinds do not pull it down.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <climits>

#include "platform/qt/widgets/caption_widgets.h"

namespace plorvane::qt {
namespace {

// A shown window with controls placed as the dialog places them.
class Captions : public testing::Test {
protected:
    Captions() {
        window.resize(800, 600);
        QFont font = window.font();
        font.setPixelSize(22);
        window.setFont(font);
    }

    template <class Control>
    Control* add(const char* caption, int width, int height) {
        auto* control = new Control(&window);
        control->setText(QString::fromUtf8(caption));
        control->setGeometry(10, 10 + 40 * static_cast<int>(window.children().size()), width, height);
        return control;
    }

    void show() {
        window.show();
        QApplication::processEvents();
    }

    static int size(const QWidget& control) { return kindFont(control).pixelSize(); }

    QWidget window;
};

TEST_F(Captions, OneKindIsDrawnAtTheSizeItsLongestCaptionFits) {
    auto* shortOne = add<CaptionCheckBox>("Size is random", 200, 60);
    auto* longOne = add<CaptionCheckBox>("Smoothness is random, and more words than the box holds", 200, 60);
    auto* button = add<CaptionButton>("Done", 200, 60);
    show();

    // The long caption alone needs a smaller font; its short neighbour is
    // drawn at that size too.
    ASSERT_LT(longOne->fittedPixelSize(), 22);
    EXPECT_EQ(shortOne->fittedPixelSize(), INT_MAX);
    EXPECT_EQ(size(*shortOne), size(*longOne));
    EXPECT_EQ(size(*longOne), longOne->fittedPixelSize());
    // Another kind keeps its own size.
    EXPECT_EQ(size(*button), 22);

    // Hidden, the long caption no longer sets the size of its kind.
    longOne->hide();
    QApplication::processEvents();
    EXPECT_EQ(size(*shortOne), 22);
}

TEST_F(Captions, ACaptionThatChangesChangesTheSizeOfItsKind) {
    auto* first = add<CaptionLabel>("Size of shape:", 240, 30);
    auto* second = add<CaptionLabel>("Detail:", 240, 30);
    show();
    EXPECT_EQ(size(*first), 22);
    EXPECT_EQ(size(*second), 22);

    second->setText("Complexity of the shape, in a caption far too long for its box:");
    EXPECT_LT(size(*first), 22);
    EXPECT_EQ(size(*first), size(*second));
    second->setText("Detail:");
    EXPECT_EQ(size(*first), 22);
}

TEST_F(Captions, ACaptionThatFitsNowhereStopsAtTheFloor) {
    auto* tiny = add<CaptionOptionButton>("Shapes Regular", 40, 8);
    show();
    const int floor = tiny->fittedPixelSize();
    EXPECT_GE(floor, 8);
    EXPECT_LT(floor, 22);
    EXPECT_EQ(size(*tiny), floor);
}

}  // namespace
}  // namespace plorvane::qt

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
