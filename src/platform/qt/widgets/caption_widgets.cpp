#include "platform/qt/widgets/caption_widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <type_traits>

#include "platform/controls.h"

namespace plorvane::qt {

namespace {

constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kSmallestPixelSize = 8;

// A length of `pixels` at 96 dots per inch, at the density the widget is
// drawn at (the form's: see the Qt platform).
int scaled(const QWidget& widget, int pixels) { return scaledPixels(pixels, widget.logicalDpiX()); }

void drawCaption(QWidget& widget, QStylePainter& painter, const QRect& area, int alignment, bool enabled,
                 QPalette::ColorRole role) {
    const QString text = static_cast<QAbstractButton&>(widget).text();
    painter.setFont(fittedFont(widget, area, text));
    widget.style()->drawItemText(&painter, area, alignment | kCaptionFlags, widget.palette(), enabled, text, role);
}

}  // namespace

QFont fittedFont(const QWidget& widget, const QRect& area, const QString& text) {
    QFont font = widget.font();
    if (text.isEmpty() || area.isEmpty()) return font;
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    const int smallest = scaled(widget, kSmallestPixelSize);
    while (true) {
        const QRect needed = QFontMetrics(font).boundingRect(area, kCaptionFlags, text);
        if ((needed.width() <= area.width() && needed.height() <= area.height()) || size <= smallest)
            return font;
        font.setPixelSize(--size);
    }
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const int x = scaled(*this, 3), y = scaled(*this, 2);
    const QRect area = rect().adjusted(x, y, -x, -y);
    drawCaption(*this, painter, area, Qt::AlignCenter, isEnabled(), QPalette::ButtonText);
}

void CaptionButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

template <class Base>
void CaptionCheck<Base>::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    this->initStyleOption(&option);
    constexpr bool radio = std::is_same_v<Base, QRadioButton>;
    QRect mark =
        this->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                                      this);
    mark.moveTop((this->height() - mark.height()) / 2);
    QStyleOptionButton markOption = option;
    markOption.rect = mark;
    painter.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, markOption);
    const int gap = scaled(*this, 5), edge = scaled(*this, 1);
    const QRect area(mark.right() + gap, edge, this->width() - mark.right() - gap - edge, this->height() - 2 * edge);
    drawCaption(*this, painter, area, Qt::AlignLeft | Qt::AlignVCenter, this->isEnabled(), QPalette::WindowText);
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

template class CaptionCheck<QCheckBox>;
template class CaptionCheck<QRadioButton>;

}  // namespace plorvane::qt
