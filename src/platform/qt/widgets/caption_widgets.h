#pragma once
// Buttons, check boxes and option buttons whose caption wraps onto more
// lines, as dialog layouts made in twips expect, and a font that makes a
// caption fit its box: the layouts were drawn for a narrower font than the
// ones a Linux desktop has.

#include <QCheckBox>
#include <QFont>
#include <QPushButton>
#include <QRadioButton>

namespace plorvane::qt {

// The font of `widget`, made smaller (down to a floor) until `text`,
// wrapped at word breaks, fits `area`.
QFont fittedFont(const QWidget& widget, const QRect& area, const QString& text);

// Enter (Return or the keypad's) on a focused button presses it, as Space
// does.
class CaptionButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A check box or an option button: the mark at the left, the caption beside
// it; a click anywhere on the control counts.
template <class Base>
class CaptionCheck final : public Base {
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using CaptionCheckBox = CaptionCheck<QCheckBox>;
using CaptionOptionButton = CaptionCheck<QRadioButton>;

}  // namespace plorvane::qt
