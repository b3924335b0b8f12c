#pragma once
// Buttons, check boxes, option buttons and labels whose caption wraps onto
// more lines, as dialog layouts made in twips expect, in a font that makes
// the caption fit its box: the layouts were drawn for a narrower font than
// the ones a Linux desktop has.
//
// The captions of one kind (one class of control) shown in one window are
// drawn at one size: the largest at which every one of them fits. A caption
// a little too long for its box makes its whole kind a little smaller,
// rather than looking smaller than its neighbours.

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <climits>

namespace plorvane::qt {

// A control that draws its caption at the size its kind fits at.
class FittedCaption {
public:
    virtual ~FittedCaption() = default;

    // The largest pixel size, down to a floor, at which this caption alone
    // fits its box, wrapped at word breaks; INT_MAX when it fits in the
    // control's own font (or there is nothing to fit). Kept until the text,
    // the box or the font changes.
    int fittedPixelSize() const;

protected:
    virtual QString captionText() const = 0;
    virtual QRect captionArea() const = 0;
    virtual int captionFlags() const = 0;

private:
    mutable QString text_;
    mutable QRect area_;
    mutable QFont font_;
    mutable int size_ = INT_MAX;
    mutable bool known_ = false;
};

// The font of `widget` (a FittedCaption) at the size of its kind: the
// smallest fitted size of the shown controls of its class and font in its
// window.
QFont kindFont(const QWidget& widget);

// Asks every shown control of `widget`'s kind in its window to draw its
// caption again: one of them changed its caption, its size, its font or
// whether it is shown, which can change the size of them all.
void refreshKind(const QWidget& widget);

// What the controls below share: they redraw their kind when they change.
template <class Base>
class KindCaption : public Base, public FittedCaption {
public:
    using Base::Base;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// Enter (Return or the keypad's) on a focused button presses it, as Space
// does.
class CaptionButton final : public KindCaption<QPushButton> {
public:
    using KindCaption<QPushButton>::KindCaption;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QString captionText() const override { return text(); }
    QRect captionArea() const override;
    int captionFlags() const override;
};

// A check box or an option button: the mark at the left, the caption beside
// it; a click anywhere on the control counts.
template <class Base>
class CaptionCheck final : public KindCaption<Base> {
public:
    using KindCaption<Base>::KindCaption;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
    QString captionText() const override { return this->text(); }
    QRect captionArea() const override;
    int captionFlags() const override;

private:
    QRect markArea() const;
};

using CaptionCheckBox = CaptionCheck<QCheckBox>;
using CaptionOptionButton = CaptionCheck<QRadioButton>;

// A label: its text, as it is (an ampersand is shown), from its top left.
class CaptionLabel final : public KindCaption<QLabel> {
public:
    using KindCaption<QLabel>::KindCaption;

protected:
    void paintEvent(QPaintEvent* event) override;
    QString captionText() const override { return text(); }
    QRect captionArea() const override { return contentsRect(); }
    int captionFlags() const override;
};

}  // namespace plorvane::qt
