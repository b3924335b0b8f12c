/*
 * Each fitted control works out on its own how small its caption must get to fit its box, and
 * caches that size until its text, box or font changes. kindFont takes the smallest such size
 * among the shown controls of the same class and font in one window, and drawCaption paints with
 * it. KindCaption's resize, show, hide and font-change handlers call refreshKind, which repaints
 * the whole kind, so each control picks up the shared size on its next paint. The button, check
 * and label classes supply the box and the wrap flags, and paint the control themselves.
 */
#include "platform/qt/widgets/caption_widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "platform/controls.h"

namespace plorvane::qt {

namespace {

// Wrap at word breaks, and treat an ampersand as a mnemonic mark. Labels pass only TextWordWrap,
// so their ampersands show.
constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;
// The size shrinking stops at, given at 96 dots per inch and scaled to the widget's density.
constexpr int kSmallestPixelSize = 8;

// A length of `pixels` at 96 dots per inch, at the density the widget is
// drawn at (the form's: see the Qt platform).
int scaled(const QWidget& widget, int pixels) { return scaledPixels(pixels, widget.logicalDpiX()); }

// A kind needs both the same dynamic class and an equal font, so a control given a font of its own
// forms a kind by itself.
bool sameKind(const QWidget& a, const QWidget& b) { return typeid(a) == typeid(b) && a.font() == b.font(); }

// `text` drawn in `area` in the font of the widget's kind.
void drawCaption(QWidget& widget, QStylePainter& painter, const QRect& area, int alignment, int flags,
                 const QString& text, QPalette::ColorRole role) {
    // kindFont looks through the window's children on every paint.
    painter.setFont(kindFont(widget));
    widget.style()->drawItemText(&painter, area, alignment | flags, widget.palette(), widget.isEnabled(), text, role);
}

}  // namespace

int FittedCaption::fittedPixelSize() const {
    // A FittedCaption that is not a widget has no font to fit, so it reports INT_MAX.
    const auto* widget = dynamic_cast<const QWidget*>(this);
    if (!widget) return INT_MAX;
    const QString text = captionText();
    const QRect area = captionArea();
    const QFont font = widget->font();
    // The cache members are mutable, so a const call can keep its answer.
    if (known_ && text == text_ && area == area_ && font == font_) return size_;
    text_ = text;
    area_ = area;
    font_ = font;
    known_ = true;
    size_ = INT_MAX;
    if (text.isEmpty() || area.isEmpty()) return size_;
    const int flags = captionFlags();
    const int smallest = scaled(*widget, kSmallestPixelSize);
    QFont trial = font;
    // A font given in points has pixelSize -1, so the line height is the starting size.
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    while (true) {
        const QRect needed = QFontMetrics(trial).boundingRect(area, flags, text);
        // The first pass measures the unchanged font; if that fits, size_ stays INT_MAX. For
        // example, starting at 14 where 12 fits: 14 fails, then 13 fails, then 12 fits and 12 is
        // returned. At the floor, the last size tried is returned even if it still overflows.
        if ((needed.width() <= area.width() && needed.height() <= area.height()) || size <= smallest) return size_;
        trial.setPixelSize(--size);
        size_ = size;
    }
}

QFont kindFont(const QWidget& widget) {
    int size = INT_MAX;
    // The widget's own size counts even while it is hidden; the others count only when visible.
    if (const auto* own = dynamic_cast<const FittedCaption*>(&widget)) size = own->fittedPixelSize();
    for (const QWidget* other : widget.window()->findChildren<QWidget*>()) {
        if (other == &widget || !other->isVisible() || !sameKind(*other, widget)) continue;
        if (const auto* fitted = dynamic_cast<const FittedCaption*>(other))
            size = std::min(size, fitted->fittedPixelSize());
    }
    QFont font = widget.font();
    // INT_MAX means nothing needs shrinking, so the widget's font is kept as it is.
    if (size != INT_MAX) font.setPixelSize(size);
    return font;
}

void refreshKind(const QWidget& widget) {
    for (QWidget* other : widget.window()->findChildren<QWidget*>()) {
        // update only schedules a repaint; each control then calls kindFont while painting.
        if (other->isVisible() && sameKind(*other, widget)) other->update();
    }
}

template <class Base>
void KindCaption<Base>::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then every control of the kind repaints, since this one's new
    // size can change the kind's font.
    Base::resizeEvent(event);
    refreshKind(*this);
}

template <class Base>
void KindCaption<Base>::showEvent(QShowEvent* event) {
    Base::showEvent(event);
    refreshKind(*this);
}

template <class Base>
void KindCaption<Base>::hideEvent(QHideEvent* event) {
    Base::hideEvent(event);
    refreshKind(*this);
}

template <class Base>
void KindCaption<Base>::changeEvent(QEvent* event) {
    Base::changeEvent(event);
    // Only a font change can alter fitted sizes among the change events.
    if (event->type() == QEvent::FontChange) refreshKind(*this);
}

// The member definitions live in this file, so each class used is instantiated here.
template class KindCaption<QPushButton>;
template class KindCaption<QCheckBox>;
template class KindCaption<QRadioButton>;
template class KindCaption<QLabel>;

// ---- Button ----

QRect CaptionButton::captionArea() const {
    // The caption box is inset by 3 across and 2 down on each side, scaled.
    const int x = scaled(*this, 3), y = scaled(*this, 2);
    return rect().adjusted(x, y, -x, -y);
}

int CaptionButton::captionFlags() const { return kCaptionFlags; }

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the button with no label, and the caption is then drawn over it in the
    // kind's font.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    drawCaption(*this, painter, captionArea(), Qt::AlignCenter, kCaptionFlags, text(), QPalette::ButtonText);
}

void CaptionButton::keyPressEvent(QKeyEvent* event) {
    // A held key does not repeat the click. animateClick shows the press and then emits clicked.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---- Check box and option button ----

template <class Base>
QRect CaptionCheck<Base>::markArea() const {
    QStyleOptionButton option;
    this->initStyleOption(&option);
    constexpr bool radio = std::is_same_v<Base, QRadioButton>;
    QRect mark = this->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                               &option, this);
    // The mark is centred vertically, since a wrapped caption can make the control taller than one
    // line.
    mark.moveTop((this->height() - mark.height()) / 2);
    return mark;
}

template <class Base>
QRect CaptionCheck<Base>::captionArea() const {
    const QRect mark = markArea();
    const int gap = scaled(*this, 5), edge = scaled(*this, 1);
    // The caption starts gap pixels after the mark's last column and keeps an edge of margin at
    // the top, bottom and right.
    return QRect(mark.right() + gap, edge, this->width() - mark.right() - gap - edge, this->height() - 2 * edge);
}

template <class Base>
int CaptionCheck<Base>::captionFlags() const {
    return kCaptionFlags;
}

template <class Base>
void CaptionCheck<Base>::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    this->initStyleOption(&option);
    constexpr bool radio = std::is_same_v<Base, QRadioButton>;
    QStyleOptionButton markOption = option;
    markOption.rect = markArea();
    painter.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, markOption);
    const QRect area = captionArea();
    drawCaption(*this, painter, area, Qt::AlignLeft | Qt::AlignVCenter, kCaptionFlags, this->text(),
                QPalette::WindowText);
    // The focus frame goes around the caption, since the style's own label is not drawn.
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

template class CaptionCheck<QCheckBox>;
template class CaptionCheck<QRadioButton>;

// ---- Label ----

int CaptionLabel::captionFlags() const { return Qt::TextWordWrap; }

// Only the caption is drawn, with word wrap and no mnemonic, so an ampersand shows as it is.
void CaptionLabel::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    drawCaption(*this, painter, captionArea(), Qt::AlignLeft | Qt::AlignTop, Qt::TextWordWrap, text(),
                QPalette::WindowText);
}

}  // namespace plorvane::qt
