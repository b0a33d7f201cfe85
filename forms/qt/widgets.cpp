/*
 * Implements labels, edits, owner-drawn controls and forms on Qt widgets. Each control gets an
 * implementation object that owns a widget: calls from the control go through the implementation
 * to the widget, and Qt's events go from the widget through backend::Dispatch back to the control.
 * The two are tied by a property on the widget that holds the control's pointer, which is set on
 * construction and cleared before the widget is deleted. Key presses are sent first as a key code
 * and then as characters, and an edit lets the control change or swallow each character before Qt
 * acts on it. A modal form runs its own event loop, which EndModal stops. The Create functions at
 * the end are the way in for the rest of the library.
 */
#include "forms/qt/widgets.h"

#include "forms/qt/canvas.h"
#include "forms/qt/convert.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <map>

namespace forms::qt {

namespace {
// The key under which QtWidget stores the control's pointer and ControlOf looks it up; both must
// use the same name.
const char* const kControlProperty = "formsControl";
const char* const kRoleProperty = "formsAccessibleRole"; // set on owner-drawn widgets only

// Cursors without a case of their own fall back to the arrow.
Qt::CursorShape ToShape(TCursor c) {
    switch (c) {
    case TCursor::crHandPoint:
        return Qt::PointingHandCursor;
    case TCursor::crIBeam:
        return Qt::IBeamCursor;
    case TCursor::crSizeAll:
        return Qt::SizeAllCursor;
    case TCursor::crSizeNS:
        return Qt::SizeVerCursor;
    case TCursor::crSizeWE:
        return Qt::SizeHorCursor;
    case TCursor::crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case TCursor::crSizeNESW:
        return Qt::SizeBDiagCursor;
    case TCursor::crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Side buttons count as the left one. A move event, which has no button of its own, does not come
// through here.
TMouseButton ToButton(Qt::MouseButton b) {
    return b == Qt::RightButton    ? TMouseButton::mbRight
           : b == Qt::MiddleButton ? TMouseButton::mbMiddle
                                   : TMouseButton::mbLeft;
}
} // namespace

// Joins the keyboard's and the mouse's state in one set of flags: Ctrl with the right button held
// gives ssCtrl | ssRight. Key events pass no buttons, so their state has keyboard flags alone.
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier) {
        s |= ssShift;
    }
    if (mods & Qt::AltModifier) {
        s |= ssAlt;
    }
    if (mods & Qt::ControlModifier) {
        s |= ssCtrl;
    }
    if (buttons & Qt::LeftButton) {
        s |= ssLeft;
    }
    if (buttons & Qt::RightButton) {
        s |= ssRight;
    }
    if (buttons & Qt::MiddleButton) {
        s |= ssMiddle;
    }
    return s;
}

// The result may be empty, one character or several. LineEdit treats these three cases
// differently, so a key that types nothing must give an empty string and not a zero character.
std::u32string ClassicChars(const QKeyEvent& e) {
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    switch (key) {
    case Qt::Key_Backspace:
        return U"\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return U"\r";
    case Qt::Key_Escape:
        return U"\x1B";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    // Ctrl+V gives 22, the 22nd letter. The test goes by the key and not by the text, so it holds
    // whatever text Qt attached to the event. Ctrl+Alt is excluded because AltGr can arrive as
    // that pair.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z) {
        return std::u32string(1, char32_t(key - Qt::Key_A + 1));
    }
    const QString text = e.text();
    std::u32string out;
    // Going by whole code points keeps a character outside the basic plane in one piece, so
    // handlers get it in one call.
    for (char32_t c : text.toUcs4()) {
        // Navigation and function keys may carry control text on some platforms: not characters.
        if (c == 0x7F && key == Qt::Key_Delete) {
            continue;
        }
        out.push_back(c);
    }
    // Dropped by key, whatever text came with them; Home to PageDown in Qt's order takes in the
    // arrows too.
    if (key == Qt::Key_Delete || key == Qt::Key_Insert ||
        (key >= Qt::Key_Home && key <= Qt::Key_PageDown) ||
        (key >= Qt::Key_F1 && key <= Qt::Key_F35)) {
        return {};
    }
    return out;
}

// The code names the key and not what it types: the A key gives 'A' with or without Shift. Keys
// not covered give 0.
int VirtualKey(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        break;
    }
    // F12 is eleven after F1 in both numberings, so one offset serves the whole range.
    if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F24) {
        return VK_F1 + (e.key() - Qt::Key_F1);
    }
    if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) {
        return 'A' + (e.key() - Qt::Key_A);
    }
    // The 7 key gives '0' + 7, which is '7'.
    if (e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9) {
        return '0' + (e.key() - Qt::Key_0);
    }
    return 0;
}

// Null for a null widget, for one that belongs to no control, and for one whose control has let go
// of it.
TControl* ControlOf(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

// The seam's type has no notion of a widget, so this casts across to QtWidgetAccess. Null in gives
// null out, which SetParent and SetFocusControl use to mean none.
QWidget* WidgetOf(const backend::WidgetImpl* impl) {
    auto* access = dynamic_cast<const QtWidgetAccess*>(impl);
    return access != nullptr ? access->Widget() : nullptr;
}

namespace {

// What every native control does the same way. QW is the Qt widget class, Iface the seam's
// interface for this kind of control.
template <class Iface, class QW> class QtWidget : public Iface, public QtWidgetAccess {
public:
    // Takes ownership of the widget. With topLevel set, parent and visibility calls no longer
    // touch the widget here, and FormImpl shows and hides it itself.
    QtWidget(TControl& owner, QW* widget, bool topLevel)
        : owner_(owner), widget_(widget), top_level_(topLevel) {
        widget_->setProperty(kControlProperty, QVariant::fromValue<void*>(&owner));
    }
    ~QtWidget() override {
        // The widget may be gone already, since Qt deletes children along with their parent
        // widget; the QPointer is null then.
        if (widget_) {
            // Cleared before the deletion, so that a lookup while Qt takes the widget apart finds
            // no control.
            widget_->setProperty(kControlProperty, QVariant::fromValue<void*>(nullptr));
            delete widget_.data();
        }
    }

    QWidget* Widget() const override { return widget_.data(); }

    void SetParent(backend::WidgetImpl* parent) override {
        if (top_level_) {
            return;
        }
        // Qt hides a widget when its parent changes, so its visibility has to be applied again
        // afterwards. A null parent detaches it.
        widget_->setParent(WidgetOf(parent));
        ApplyVisible();
    }
    void SetBounds(const TRect& r) override {
        // Bounds that already hold are not set again, so a rectangle a form has just reported and
        // gets handed back goes no further.
        if (widget_->geometry() != ToQRect(r)) {
            widget_->setGeometry(ToQRect(r));
        }
    }
    void SetVisible(bool v) override {
        // The wish is kept even when it can't be met yet: a control made visible before it has a
        // parent appears once SetParent gives it one.
        visible_ = v;
        if (!top_level_) {
            ApplyVisible();
        }
    }
    void SetEnabled(bool v) override { widget_->setEnabled(v); }
    // Does nothing by default. Edits and forms override it, as each paints its background from a
    // different palette role.
    void SetColor(TColor) override {}
    void SetFont(const TFont& f) override {
        widget_->setFont(ToQFont(f));
        // The colour travels with the font but Qt keeps it in the palette. Three roles are set
        // because widget kinds draw their text with different ones.
        QPalette p = widget_->palette();
        p.setColor(QPalette::WindowText, ToQColor(f.Color()));
        p.setColor(QPalette::Text, ToQColor(f.Color()));
        p.setColor(QPalette::ButtonText, ToQColor(f.Color()));
        widget_->setPalette(p);
    }
    void SetCursor(TCursor c) override { widget_->setCursor(ToShape(c)); }
    void SetText(const std::string&) override {}
    std::string Text() const override { return {}; }
    void SetHint(const std::string& hint) override { widget_->setToolTip(ToQString(hint)); }
    void SetAccessibleName(const std::string& name) override {
        widget_->setAccessibleName(ToQString(name));
    }
    void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return widget_->hasFocus(); }
    // Without a tab stop neither Tab nor a click gives the focus; SetFocus still can, as Qt does
    // not consult the policy there.
    void SetTabStop(bool v) override { widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus); }
    void SetTabOrderAfter(backend::WidgetImpl& next) override {
        if (QWidget* n = WidgetOf(&next)) {
            // Qt puts the second widget after the first, so next follows this one. An
            // implementation without a widget leaves the order unchanged.
            QWidget::setTabOrder(widget_.data(), n);
        }
    }
    void Invalidate() override { widget_->update(); }
    TPoint ClientToScreen(TPoint p) const override {
        const QPoint q = widget_->mapToGlobal(QPoint(p.x, p.y));
        return {q.x(), q.y()};
    }
    TPoint ScreenToClient(TPoint p) const override {
        const QPoint q = widget_->mapFromGlobal(QPoint(p.x, p.y));
        return {q.x(), q.y()};
    }
    void RenderTo(TCanvas& canvas) const override {
        // The canvas must be one drawn through Qt, as the cast is not checked.
        auto& c = static_cast<QtCanvas&>(canvas.Impl());
        // Draws the widget with its children and its window background at the painter's origin,
        // not at the widget's place in its parent.
        widget_->render(&c.Painter(), QPoint(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // Qt also answers false when a parent is hidden, so this can differ from visible_.
    bool Showing() const override { return widget_->isVisible(); }

protected:
    void ApplyVisible() {
        // A child without a parent would become a window of its own.
        widget_->setVisible(visible_ && widget_->parentWidget() != nullptr);
    }
    // A reference, so the control has to outlive its implementation.
    TControl& owner_;
    // Turns null by itself if Qt deletes the widget first, which the destructor and EndModal
    // check.
    QPointer<QW> widget_;
    bool top_level_;
    // What the control asked for, not what is on the screen; see ApplyVisible.
    bool visible_ = true;
};

// Sends mouse events of a widget to its control.
template <class Base> class MouseForwarding : public Base {
public:
    using Base::Base;
    // Must be set before the first mouse event, since the handlers use it unchecked. The
    // implementations set it in their constructors.
    TControl* control = nullptr;

protected:
    // The base handler is not called. It would ignore the event, and Qt would then offer the same
    // press to the parent widget as well.
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        backend::Dispatch::MouseDown(*control, ToButton(e->button()),
                                     ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        backend::Dispatch::MouseMove(*control, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        backend::Dispatch::MouseUp(*control, ToButton(e->button()),
                                   ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        // Qt sends the second press of a double click as this event instead of a press. It is
        // passed on as DblClick and then as a press marked ssDouble, so the release that follows
        // still has its MouseDown.
        backend::Dispatch::DblClick(*control);
        backend::Dispatch::MouseDown(*control, ToButton(e->button()),
                                     ShiftOf(e->modifiers(), e->buttons()) | ssDouble, p.x(),
                                     p.y());
    }
    void enterEvent(QEnterEvent*) override { backend::Dispatch::MouseEnter(*control); }
    void leaveEvent(QEvent*) override { backend::Dispatch::MouseLeave(*control); }
};

// ---- label

class LabelImpl final : public QtWidget<backend::LabelImpl, QLabel> {
public:
    explicit LabelImpl(TLabel& label) : QtWidget(label, new QLabel, false) {
        // Shown as written: without this Qt guesses the format, and a text such as <b>x</b> would
        // lose its tags.
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAttribute(Qt::WA_TranslucentBackground);
        // AlignAbsolute keeps left at the left. Without it Qt swaps left and right in a
        // right-to-left layout.
        widget_->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop);
    }
    void SetText(const std::string& text) override { widget_->setText(ToQString(text)); }
    std::string Text() const override { return ToStd(widget_->text()); }
    // Measured as one line in the current font. An empty text has width 0 but still the height of
    // a line.
    TSize TextSize() const override {
        const QFontMetrics fm(widget_->font());
        const QString t = widget_->text();
        return {fm.horizontalAdvance(t), fm.height()};
    }
    void SetAlignment(TAlignment a) override {
        const Qt::Alignment h = a == TAlignment::taCenter         ? Qt::AlignHCenter
                                : a == TAlignment::taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
        widget_->setAlignment(Qt::AlignAbsolute | h | Qt::AlignTop);
    }
    void SetTransparent(bool) override {} // a label always shows its parent's background
    // Qt's buddy is what its accessibility reads: the edit's name and the label-for relation.
    void SetFocusControl(backend::WidgetImpl* control) override {
        // A null control removes the buddy.
        widget_->setBuddy(WidgetOf(control));
    }
};

// ---- edit

class LineEdit final : public QLineEdit {
public:
    TEdit* edit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // The key code comes before the characters, and also for keys that type nothing.
        backend::Dispatch::KeyDown(*edit, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        if (widget_gone()) {
            return;
        }
        const std::u32string chars = ClassicChars(*e);
        // Arrows, Delete, Tab and the like have no character to filter, so Qt handles them
        // directly.
        if (chars.empty()) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        if (chars.size() == 1) {
            // The control may return the character as it is, another one in its place, or 0 to
            // swallow it. If a handler turns a into A, the original event is dropped and Act
            // inserts A.
            const char32_t key = backend::Dispatch::KeyPress(*edit, chars[0]);
            if (widget_gone()) {
                return;
            }
            if (key == chars[0]) {
                QLineEdit::keyPressEvent(e); // the native meaning: typing, Backspace, Ctrl+V ...
            } else {
                Act(key);
                e->accept();
            }
            return;
        }
        // One key press can yield several characters. The event can't be passed to Qt in part, so
        // each character is filtered and inserted on its own.
        for (char32_t c : chars) {
            Act(backend::Dispatch::KeyPress(*edit, c));
            if (widget_gone()) {
                return;
            }
        }
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // A held key repeats its press, not its release: a key goes up once.
        if (!e->isAutoRepeat()) {
            backend::Dispatch::KeyUp(*edit, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        }
        QLineEdit::keyReleaseEvent(e);
    }
    // Text composed by an input method is typed character by character through the same filter.
    void inputMethodEvent(QInputMethodEvent* e) override {
        // Without committed text this is just the composition in progress, which Qt shows and
        // which is not filtered until it is committed.
        if (e->commitString().isEmpty()) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QString kept;
        for (char32_t c : e->commitString().toUcs4()) {
            const char32_t k = backend::Dispatch::KeyPress(*edit, c);
            // A swallowed character comes back as 0 and control codes lie below 32, so neither
            // gets into the text.
            if (k >= 32) {
                // Gives one or two UTF-16 units: U+1F600 becomes D83D DE00.
                kept += QStringView(QChar::fromUcs4(k)).toString();
            }
        }
        // The committed string is replaced in a new event that keeps the composition, its
        // attributes and the range to overwrite, so the input method's state stays in step even if
        // kept is empty.
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    }
    void focusInEvent(QFocusEvent* e) override {
        // Qt goes first because it may select the text when the focus comes by Tab. A selection
        // made by the Enter handler then stays.
        QLineEdit::focusInEvent(e);
        backend::Dispatch::Enter(*edit);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        backend::Dispatch::Exit(*edit);
    }

private:
    bool widget_gone() const { return ControlOf(this) == nullptr; }
    // A character the handler put in place of the typed one.
    void Act(char32_t key) {
        // Zero means the handler swallowed the key. Read-only is checked here because insert and
        // backspace are program calls, which Qt carries out even on a read-only edit.
        if (key == 0 || isReadOnly()) {
            return;
        }
        if (key == U'\b') {
            backspace();
        } else if (key >= 32) {
            // Replaces the selection if there is one, as typing does. Other control codes fall
            // through and do nothing.
            insert(QStringView(QChar::fromUcs4(key)).toString());
        }
    }
};

class EditImpl final : public QtWidget<backend::EditImpl, LineEdit> {
public:
    explicit EditImpl(TEdit& edit) : QtWidget(edit, new LineEdit, false) {
        widget_->edit = &edit;
        widget_->setMaxLength(kNoLimit);
        // textChanged also fires for changes made by the program, so SetText leads to TextEdited
        // too when the text differs.
        QObject::connect(widget_.data(), &QLineEdit::textChanged,
                         [this, &edit](const QString& text) {
                             if (!text.isValidUtf16()) {
                                 // Setting the repaired text fires this signal again with valid
                                 // text, and that second pass reports the edit. Returning here
                                 // keeps the control from seeing the broken text and from getting
                                 // two reports.
                                 DropHalfCharacters(); // changes the text again
                                 return;
                             }
                             backend::Dispatch::TextEdited(edit);
                         });
    }
    void SetText(const std::string& text) override { widget_->setText(ToQString(text)); }
    std::string Text() const override { return ToStd(widget_->text()); }
    // Qt paints the inside of an edit with the Base role.
    void SetColor(TColor c) override {
        QPalette p = widget_->palette();
        p.setColor(QPalette::Base, ToQColor(c));
        widget_->setPalette(p);
    }
    // Zero means no limit set by the control. The limit counts UTF-16 units, so an emoji takes
    // two.
    void SetMaxLength(int n) override { widget_->setMaxLength(n == 0 ? kNoLimit : n); }
    void SetReadOnly(bool v) override { widget_->setReadOnly(v); }
    void SelectAll() override { widget_->selectAll(); }

private:
    static constexpr int kNoLimit = 32767;

    // The length limit counts UTF-16 units, so a paste can be cut inside a character (an emoji
    // at the end), and a clipboard can hold unpaired surrogates: such halves are not characters.
    void DropHalfCharacters() {
        // Works on a copy, as setText below replaces the widget's text.
        const QString text = widget_->text();
        QString kept;
        kept.reserve(text.size());
        const int cursor = widget_->cursorPosition();
        int dropped = 0; // before the cursor
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // A proper pair is copied whole and the index moves past its second half, so what
            // reaches the next branch is unpaired.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                kept += c;
                kept += text[++i];
            } else if (c.isSurrogate()) {
                // Halves after the cursor don't shift it, so they are not counted. With a, a half
                // and b, and the cursor at 3, one is dropped and the cursor ends at 2, still after
                // b.
                dropped += i < cursor ? 1 : 0;
            } else {
                kept += c;
            }
        }
        widget_->setText(kept);
        // setText leaves the cursor at the end, so it is put back where the user was typing.
        widget_->setCursorPosition(cursor - dropped);
    }
};

// ---- owner-drawn control

// What assistive technology reads of an owner-drawn control: the role it was given and, unless
// it has an accessible name, its text.
class AccessibleCustom final : public QAccessibleWidget {
public:
    explicit AccessibleCustom(QWidget* w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override {
        // Read from the property at each call, so a role changed later takes effect without a new
        // interface.
        switch (static_cast<TAccessibleRole>(widget()->property(kRoleProperty).toInt())) {
        case TAccessibleRole::arPane:
            return QAccessible::Pane;
        case TAccessibleRole::arPushButton:
            return QAccessible::Button;
        case TAccessibleRole::arStaticText:
            return QAccessible::StaticText;
        case TAccessibleRole::arGraphic:
            return QAccessible::Graphic;
        case TAccessibleRole::arClient:
            break;
        }
        // Reached for arClient and for a number that matches no role.
        return QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        // Other kinds of text, such as the description, are left to Qt, as is a name that was set
        // explicitly.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const TControl* c = ControlOf(widget());
            return c != nullptr ? ToQString(c->GetText()) : QString();
        }
        return QAccessibleWidget::text(t);
    }
};

// Qt asks this for the objects it needs an interface for. Null means not ours, and Qt goes on to
// look elsewhere; the role property marks the widgets that are. Qt takes over the returned object.
QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr || !w->property(kRoleProperty).isValid()) {
        return nullptr;
    }
    return new AccessibleCustom(w);
}

class CustomWidget final : public MouseForwarding<QWidget> {
public:
    // The same object as control in the base, kept with its own type for painting and for keys.
    TCustomControl* custom = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // The painter is declared before the canvas that draws through it, so it is destroyed
        // after it.
        QPainter painter(this);
        TCanvas canvas(std::make_unique<QtCanvas>(painter));
        // The canvas is new at each paint and starts from the control's font and colour, so
        // settings made in one paint don't carry over to the next.
        canvas.Font.Assign(custom->Font());
        canvas.Brush.Color = custom->Color();
        backend::Dispatch::Paint(*custom, canvas);
    }
    void keyPressEvent(QKeyEvent* e) override {
        backend::Dispatch::KeyDown(*custom, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        if (ControlOf(this) == nullptr) {
            return;
        }
        // Unlike in an edit, the character KeyPress returns is not used, as the widget has no
        // typing of its own.
        for (char32_t c : ClassicChars(*e)) {
            backend::Dispatch::KeyPress(*custom, c);
            if (ControlOf(this) == nullptr) {
                return;
            }
        }
        // Unhandled keys go on to the parent (Escape to the form, for instance).
        QWidget::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!e->isAutoRepeat()) {
            backend::Dispatch::KeyUp(*custom, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        backend::Dispatch::Enter(*custom);
        // Redrawn on gaining and on losing the focus, as the control may draw itself differently
        // with it.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        backend::Dispatch::Exit(*custom);
        update();
    }
};

class CustomImpl final : public QtWidget<backend::CustomImpl, CustomWidget> {
public:
    explicit CustomImpl(TCustomControl& c) : QtWidget(c, new CustomWidget, false) {
        widget_->custom = &c;
        widget_->control = &c;
        // Takes no focus until SetTabStop asks for it.
        widget_->setFocusPolicy(Qt::NoFocus);
        // Without tracking Qt reports moves only while a button is held, and the control would get
        // no MouseMove from mere hovering.
        widget_->setMouseTracking(true);
        widget_->setAttribute(Qt::WA_Hover);
        // Sets the property by which AccessibleFactory recognises the widget, so it is needed even
        // for the default role.
        SetAccessibleRole(TAccessibleRole::arClient);
        QAccessible::installFactory(AccessibleFactory); // once: Qt ignores a second install
    }
    // Nothing is stored: AccessibleCustom fetches the text from the control when asked. With an
    // explicit accessible name the name has not changed, so no event is sent.
    void SetText(const std::string&) override {
        // The name is the text: screen readers re-read it on this event.
        if (QAccessible::isActive() && widget_->accessibleName().isEmpty()) {
            QAccessibleEvent e(widget_.data(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&e);
        }
    }
    void SetAccessibleRole(TAccessibleRole role) override {
        widget_->setProperty(kRoleProperty, static_cast<int>(role));
    }
    // While the mouse is grabbed, moves and the release reach this widget even outside its bounds,
    // which dragging relies on. Each grab needs its release, or other widgets get no mouse events.
    void SetCapture(bool on) override {
        if (on) {
            widget_->grabMouse();
        } else {
            widget_->releaseMouse();
        }
    }
};

// ---- form

class FormWidget final : public MouseForwarding<QWidget> {
public:
    TForm* form = nullptr;
    // Points to a local variable of RunModal, so it is set just while that loop runs and is null
    // otherwise.
    QEventLoop* loop = nullptr;
    // Remembers an EndModal that came while no loop was running.
    bool end_requested = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        // Closing is the form's decision: it hides the window or ends the program.
        e->ignore();
        backend::Dispatch::CloseRequested(*form);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        Report();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        Report();
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        // Qt also sends change events while the widget is being built, before it has been tied to
        // its form.
        if (e->type() == QEvent::WindowStateChange && ControlOf(this) != nullptr) {
            backend::Dispatch::WindowStateChanged(*form);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Keys the focused control left unhandled arrive here as well. They end at the form, as
        // the base is not called.
        backend::Dispatch::KeyDown(*form, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
    }

private:
    // Both moves and resizes report the whole rectangle, without the window's frame. The check
    // skips events that come before the widget is tied to its form.
    void Report() {
        if (ControlOf(this) != nullptr) {
            backend::Dispatch::Moved(*form, ToTRect(geometry()));
        }
    }
};

class FormImpl final : public QtWidget<backend::FormImpl, FormWidget> {
public:
    explicit FormImpl(TForm& f) : QtWidget(f, new FormWidget, true) {
        widget_->form = &f;
        widget_->control = &f;
        widget_->setWindowFlag(Qt::Window);
        widget_->setAutoFillBackground(true);
        // The implementation owns the widget, so Qt must not delete it on closing.
        widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ~FormImpl() override { EndModal(); }

    void SetColor(TColor c) override {
        QPalette p = widget_->palette();
        // A window's background is painted with the Window role.
        p.setColor(QPalette::Window, ToQColor(c));
        widget_->setPalette(p);
    }
    void SetText(const std::string& text) override { widget_->setWindowTitle(ToQString(text)); }
    std::string Text() const override { return ToStd(widget_->windowTitle()); }
    void SetFrameless(bool frameless) override {
        // Changing window flags makes Qt hide the window, so one that was showing is shown again.
        const bool shown = widget_->isVisible();
        widget_->setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (shown) {
            widget_->show();
        }
    }
    void SetMinMaxSize(TSize min, TSize max) override {
        widget_->setMinimumSize(min.cx, min.cy);
        // A maximum of 0 or less means no limit in that direction: {800, 0} limits the width and
        // leaves the height free.
        widget_->setMaximumSize(max.cx > 0 ? max.cx : QWIDGETSIZE_MAX,
                                max.cy > 0 ? max.cy : QWIDGETSIZE_MAX);
    }
    void Show() override {
        // Set before showing, because Qt does not apply a new modality to a window that is already
        // visible.
        widget_->setWindowModality(static_cast<TForm&>(owner_).Modal() ? Qt::ApplicationModal
                                                                       : Qt::NonModal);
        // Shown in the state it was last given, so one set to maximised while hidden opens
        // maximised.
        const TWindowState s = WindowState();
        if (s == TWindowState::wsMaximized) {
            widget_->showMaximized();
        } else if (s == TWindowState::wsMinimized) {
            widget_->showMinimized();
        } else {
            widget_->show();
        }
        widget_->raise();
        widget_->activateWindow();
    }
    void Hide() override { widget_->hide(); }
    void RunModal() override {
        // EndModal has already been called, for instance while the form was being shown. Starting
        // the loop now would wait for an end that has passed, so the request is used up and the
        // call returns.
        if (widget_->end_requested) {
            widget_->end_requested = false;
            return;
        }
        QEventLoop loop;
        widget_->loop = &loop;
        // Blocks here while events go on being handled, until EndModal calls quit.
        loop.exec(QEventLoop::DialogExec);
        if (widget_) {
            widget_->loop = nullptr;
            widget_->end_requested = false;
        }
    }
    void EndModal() override {
        if (!widget_) {
            return;
        }
        if (widget_->loop != nullptr) {
            widget_->loop->quit();
        } else {
            // No loop to stop, so the next RunModal finds the request and returns at once.
            widget_->end_requested = true;
        }
    }
    TWindowState WindowState() const override {
        const Qt::WindowStates s = widget_->windowState();
        // Tested first because Qt can hold both flags: a maximised window that was minimised
        // counts as minimised.
        if (s & Qt::WindowMinimized) {
            return TWindowState::wsMinimized;
        }
        // The library has no state for full screen, so it counts as maximised.
        if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            return TWindowState::wsMaximized;
        }
        return TWindowState::wsNormal;
    }
    void SetWindowState(TWindowState s) override {
        // Clears just these two flags and keeps others the window may have.
        Qt::WindowStates q = widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (s == TWindowState::wsMinimized) {
            q |= Qt::WindowMinimized;
        } else if (s == TWindowState::wsMaximized) {
            q |= Qt::WindowMaximized;
        }
        // A hidden window just has the state noted for Show; the show calls below would bring it
        // up.
        if (!widget_->isVisible()) {
            widget_->setWindowState(q);
            return;
        }
        if (s == TWindowState::wsMinimized) {
            widget_->showMinimized();
        } else if (s == TWindowState::wsMaximized) {
            widget_->showMaximized();
        } else {
            widget_->showNormal();
        }
    }
    bool StartSystemMove() override {
        // There is no handle before the native window exists. False, also when the platform
        // declines, tells the caller that no move has started.
        QWindow* w = widget_->windowHandle();
        return w != nullptr && w->startSystemMove();
    }
    bool StartSystemResize(unsigned edges) override {
        QWindow* w = widget_->windowHandle();
        // Edges combine: weLeft with weTop drags the top left corner. With no edge given nothing
        // starts and the result is false.
        Qt::Edges e;
        if (edges & weLeft) {
            e |= Qt::LeftEdge;
        }
        if (edges & weTop) {
            e |= Qt::TopEdge;
        }
        if (edges & weRight) {
            e |= Qt::RightEdge;
        }
        if (edges & weBottom) {
            e |= Qt::BottomEdge;
        }
        return w != nullptr && e != Qt::Edges() && w->startSystemResize(e);
    }
    void ShowMenu(TPoint screenPos, const std::vector<backend::WindowMenuItem>& items) override {
        QMenu menu(widget_.data());
        menu.setLayoutDirection(Qt::RightToLeft);
        // Leads from the chosen action back to its item, as captions may repeat and can't identify
        // one.
        std::map<QAction*, std::size_t> index;
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* a = menu.addAction(ToQString(items[i].caption));
            a->setEnabled(items[i].enabled);
            index[a] = i;
        }
        // Waits until the menu closes and gives null if it was dismissed. An item without an
        // action is chosen without effect.
        QAction* chosen = menu.exec(QPoint(screenPos.x, screenPos.y));
        if (chosen != nullptr && index.count(chosen) && items[index[chosen]].action) {
            items[index[chosen]].action();
        }
    }
    bool Active() const override { return widget_->isActiveWindow(); }
    void Raise() override {
        widget_->raise();
        widget_->activateWindow();
    }
    // Includes the window system's frame, unlike the rectangle that Report sends.
    TRect FrameBounds() const override { return ToTRect(widget_->frameGeometry()); }
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

// Like the functions below, hands the caller an implementation that already has its widget. The
// caller owns it, and destroying it deletes the widget.
std::unique_ptr<LabelImpl> CreateLabel(TLabel& label) {
    return std::make_unique<qt::LabelImpl>(label);
}
std::unique_ptr<EditImpl> CreateEdit(TEdit& edit) {
    return std::make_unique<qt::EditImpl>(edit);
}
std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control) {
    return std::make_unique<qt::CustomImpl>(control);
}
std::unique_ptr<FormImpl> CreateForm(TForm& form) {
    return std::make_unique<qt::FormImpl>(form);
}

} // namespace forms::backend
