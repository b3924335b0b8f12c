#include "platform/qt/widgets/widgets_controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QValidator>

#include "platform/qt/widgets/caption_widgets.h"
#include "platform/utf8_text.h"

namespace plorvane::qt {

QString toQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string toStdString(const QString& text) { return text.toUtf8().toStdString(); }

QColor toQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>((colour >> 16) & 0xFFu));
}

namespace {

// On X11 every control is a native window of its own, so that it stays
// above the picture windows of the drawing area (native windows too) and
// takes the mouse over them.
template <class Widget>
Widget* makeWidget(QWidget* parent) {
    auto* widget = new Widget(parent);
    if (controlsAreWindows()) widget->setAttribute(Qt::WA_NativeWindow);
    return widget;
}

}  // namespace

bool controlsAreWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void setWidgetBackground(QWidget* widget, Colour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(colour));
    widget->setPalette(palette);
    // Buttons fill with their button colour unless told otherwise.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

// ---- Button ----

WidgetButton::WidgetButton(QWidget* parent, const EventGate& gate)
    : WidgetControl(makeWidget<CaptionButton>(parent), gate) {
    widget_->setAutoDefault(false);
    QObject::connect(widget_, &QAbstractButton::clicked, widget_, [this] { gate_.run(click_); });
}

void WidgetButton::setCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setText(toQString(caption));
    refreshKind(*widget_);
}

// ---- Label ----

WidgetLabel::WidgetLabel(QWidget* parent, const EventGate& gate)
    : WidgetControl(makeWidget<CaptionLabel>(parent), gate) {
    widget_->setTextFormat(Qt::PlainText);
    widget_->setWordWrap(true);
    widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetBackground(widget_, background_);
}

void WidgetLabel::setCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setText(toQString(caption));
    refreshKind(*widget_);
}

void WidgetLabel::setBackground(Colour colour) {
    background_ = colour;
    setWidgetBackground(widget_, colour);
}

// ---- Text field ----

// Lets the user's edits leave the text no longer than the limit, or no
// longer than it was (a text set longer by the program can be shortened),
// and of the field's kind (textEditAllowed); text set by the program passes
// whole.
class WidgetTextField::Limit final : public QValidator {
public:
    explicit Limit(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override {
        if (programSets) return Acceptable;
        // More than one character put in at once is a paste: the field
        // keeps what fits of it (pasteInto), and says what it left out.
        const std::string was = toStdString(before);
        const std::string now = toStdString(input);
        const TextEdit edit = textEditBetween(was, now);
        if (utf8Length(edit.inserted) > 1) {
            const PasteOutcome outcome = pasteInto(kind, limit, was, edit.from, edit.to, edit.inserted);
            // Only a note is passed on: the field asks again of the text a
            // paste left (against the text before it), which fits whole and
            // must not take the note away. A key or leaving the field does.
            if (onPaste && !outcome.note.empty()) onPaste(outcome.note);
            if (!outcome.text) return Invalid;
            input = toQString(*outcome.text);
            pos = static_cast<int>(toQString(outcome.text->substr(0, outcome.caret)).size());
            return Acceptable;
        }
        if (limit > 0 && input.size() > limit && input.size() > before.size()) return Invalid;
        if (kind != TextKind::Any && !textEditAllowed(kind, toStdString(before), toStdString(input))) return Invalid;
        return Acceptable;
    }
    int limit = 0;
    TextKind kind = TextKind::Any;
    QString before;  // the text as it is before the edit
    bool programSets = false;
    std::function<void(const std::string&)> onPaste;
};

// The key-up event of the field: each release of a key while the field has
// the keyboard (the repeats of a held key are no releases).
class WidgetTextField::KeyUpFilter final : public QObject {
public:
    KeyUpFilter(QObject* parent, std::function<void()> released) : QObject(parent), released_(std::move(released)) {}
    KeyUpFilter(QObject* parent, std::function<void()> released, std::function<void()> pressedOrLeft)
        : KeyUpFilter(parent, std::move(released)) {
        pressedOrLeft_ = std::move(pressedOrLeft);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) released_();
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut) && pressedOrLeft_)
            pressedOrLeft_();
        return false;
    }

private:
    std::function<void()> released_;
    std::function<void()> pressedOrLeft_;
};

WidgetTextField::WidgetTextField(QWidget* parent, const EventGate& gate)
    : WidgetControl(makeWidget<QLineEdit>(parent), gate) {
    limit_ = new Limit(widget_);
    widget_->setValidator(limit_);
    QObject::connect(widget_, &QLineEdit::textChanged, widget_, [this](const QString& text) {
        limit_->before = text;
        gate_.run(change_);
    });
    widget_->installEventFilter(new KeyUpFilter(widget_, [this] { gate_.run(keyUp_); }, [this] { hideNote(); }));
    limit_->onPaste = [this](const std::string& note) { showNote(note); };
}

void WidgetTextField::showNote(const std::string& note) {
    QWidget* area = widget_->parentWidget();
    if (area == nullptr) return;
    if (note_ == nullptr) {
        note_ = makeWidget<QLabel>(area);
        note_->setTextFormat(Qt::PlainText);
        setWidgetBackground(note_, packColour(255, 255, 0));
    }
    note_->setText(toQString(note));
    const QRect field = widget_->geometry();
    const int width = note_->fontMetrics().horizontalAdvance(note_->text()) + 8;
    note_->setGeometry(field.right() + 6, field.top(), width, field.height());
    note_->show();
    note_->raise();
}

void WidgetTextField::hideNote() {
    if (note_ != nullptr) note_->hide();
}

void WidgetTextField::setVisible(bool visible) {
    if (!visible) hideNote();
    WidgetControl::setVisible(visible);
}

void WidgetTextField::setText(const std::string& text) {
    limit_->programSets = true;
    widget_->setText(toQString(text));
    limit_->programSets = false;
    // A field the user is not typing into shows the start of its text (a
    // long file name: its name, not its extension).
    if (!widget_->hasFocus()) widget_->setCursorPosition(0);
}

void WidgetTextField::takeFocus() {
    if (!visible() || !enabled()) return;
    widget_->setFocus(Qt::TabFocusReason);
    // Selected from its end back to its start, so that the start shows.
    const int length = static_cast<int>(widget_->text().size());
    if (widget_->isReadOnly() || length == 0) {
        widget_->setCursorPosition(0);
    } else {
        widget_->setSelection(length, -length);
    }
}

void WidgetTextField::setTextKind(TextKind kind) { limit_->kind = kind; }

TextKind WidgetTextField::textKind() const { return limit_->kind; }

void WidgetTextField::setMaxLength(int characters) {
    maxLength_ = characters;
    limit_->limit = characters;
}

// ---- Check box ----

WidgetCheckBox::WidgetCheckBox(QWidget* parent, const EventGate& gate)
    : WidgetControl(makeWidget<CaptionCheckBox>(parent), gate) {
    setWidgetBackground(widget_, background_);
    // Qt has toggled the box before it reports the click.
    QObject::connect(widget_, &QAbstractButton::clicked, widget_, [this] { gate_.run(click_); });
}

void WidgetCheckBox::setCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setText(toQString(caption));
    refreshKind(*widget_);
}

void WidgetCheckBox::setBackground(Colour colour) {
    background_ = colour;
    setWidgetBackground(widget_, colour);
}

void WidgetCheckBox::setValue(int value) {
    const QSignalBlocker quiet(widget_);
    widget_->setChecked(value != 0);
}

// ---- Option button ----

WidgetOptionButton::WidgetOptionButton(QWidget* parent, QButtonGroup& group, const EventGate& gate)
    : WidgetControl(makeWidget<CaptionOptionButton>(parent), gate), group_(group) {
    group_.addButton(widget_);
    setWidgetBackground(widget_, background_);
    QObject::connect(widget_, &QAbstractButton::clicked, widget_, [this] { gate_.run(click_); });
    QObject::connect(widget_, &QAbstractButton::toggled, widget_, [this] { tabToSelected(); });
    tabToSelected();
}

void WidgetOptionButton::tabToSelected() {
    const QAbstractButton* selected = group_.checkedButton();
    for (QAbstractButton* b : group_.buttons()) {
        b->setFocusPolicy(selected == nullptr || b == selected ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void WidgetOptionButton::setCaption(const std::string& caption) {
    caption_ = caption;
    widget_->setText(toQString(caption));
    refreshKind(*widget_);
}

void WidgetOptionButton::setBackground(Colour colour) {
    background_ = colour;
    setWidgetBackground(widget_, colour);
}

void WidgetOptionButton::setSelected(bool selected) {
    {
        const QSignalBlocker quiet(widget_);
        if (selected) {
            widget_->setChecked(true);  // the group clears the others
        } else {
            // An exclusive group lets no button be cleared by itself.
            group_.setExclusive(false);
            widget_->setChecked(false);
            group_.setExclusive(true);
        }
    }
    tabToSelected();
}

// ---- List box ----

WidgetListBox::WidgetListBox(QWidget* parent, const EventGate& gate)
    : WidgetControl(makeWidget<QListWidget>(parent), gate) {
    widget_->setSelectionMode(QAbstractItemView::SingleSelection);
    widget_->setUniformItemSizes(true);
    // A list of the layouts' size (81 x 58 pixels at 96 dots per inch) keeps
    // its height for rows: a name too long for it ends in "...", and shows
    // whole in the field beside the list once picked.
    widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget_->setTextElideMode(Qt::ElideRight);
    QObject::connect(widget_, &QAbstractItemView::clicked, widget_, [this](const QModelIndex& index) {
        if (index.isValid()) gate_.run(click_);
    });
    // The keys move the selection too; a mouse press moves it as well, but
    // that click is reported on the release.
    QObject::connect(widget_, &QListWidget::currentRowChanged, widget_, [this](int row) {
        if (row >= 0 && QGuiApplication::mouseButtons() == Qt::NoButton) gate_.run(click_);
    });
}

void WidgetListBox::setEntries(const std::vector<std::string>& entries) {
    const QSignalBlocker quiet(widget_);
    entries_ = entries;
    widget_->clear();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::string& entry : entries) lines.append(toQString(entry));
    widget_->addItems(lines);
    widget_->setCurrentRow(-1);
    widget_->clearSelection();
}

int WidgetListBox::selectedIndex() const {
    const QList<QListWidgetItem*> selected = widget_->selectedItems();
    return selected.isEmpty() ? -1 : widget_->row(selected.front());
}

void WidgetListBox::setSelectedIndex(int index) {
    const QSignalBlocker quiet(widget_);
    if (index >= 0 && index < widget_->count()) {
        widget_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        widget_->scrollToItem(widget_->item(index));
    } else {
        widget_->setCurrentRow(-1);
        widget_->clearSelection();
    }
}

}  // namespace plorvane::qt
