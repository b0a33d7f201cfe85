// The line edit with the classic key model: the control's key handlers see every character, and
// may replace or swallow it.
#include "forms/qt/widget.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace forms::qt {

namespace {

class LineEdit final : public QLineEdit {
public:
    TEdit* edit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        backend::Dispatch::KeyDown(*edit, VirtualKey(*e), ShiftOf(e->modifiers(), {}));
        if (widget_gone()) {
            return;
        }
        const std::u32string chars = ClassicChars(*e);
        if (chars.empty()) {
            NativeKey(e);
            return;
        }
        if (chars.size() == 1) {
            const char32_t key = backend::Dispatch::KeyPress(*edit, chars[0]);
            if (widget_gone()) {
                return;
            }
            if (key == chars[0]) {
                NativeKey(e); // the native meaning: typing, Backspace, Ctrl+V ...
            } else {
                Act(key);
                e->accept();
            }
            return;
        }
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
        if (e->commitString().isEmpty()) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QString kept;
        for (char32_t c : e->commitString().toUcs4()) {
            const char32_t k = backend::Dispatch::KeyPress(*edit, c);
            if (k >= 32) {
                kept += QStringView(QChar::fromUcs4(k)).toString();
            }
        }
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        backend::Dispatch::Enter(*edit);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        backend::Dispatch::Exit(*edit);
    }

    // Every way of pasting goes through Paste: the shortcuts, the context menu's entry, and the
    // middle button's selection paste on X11.
    void contextMenuEvent(QContextMenuEvent* e) override {
        QMenu* menu = createStandardContextMenu();
        for (QAction* a : menu->actions()) {
            // The entry is known by its text: the menu has no names for its actions.
            if (a->text().startsWith(QLineEdit::tr("&Paste")) &&
                QObject::disconnect(a, &QAction::triggered, this, nullptr)) {
                QObject::connect(a, &QAction::triggered, this,
                                 [this] { Paste(QClipboard::Clipboard); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            if (!isReadOnly()) {
                deselect();
                Paste(QClipboard::Selection);
            }
            e->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(e);
    }

private:
    bool widget_gone() const { return ControlOf(this) == nullptr; }
    void NativeKey(QKeyEvent* e) {
        if (e->matches(QKeySequence::Paste)) {
            Paste(QClipboard::Clipboard);
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    // A one-line field keeps one line of what is pasted (a spreadsheet cell copies as "123\n");
    // the length limit then cuts what is left.
    void Paste(QClipboard::Mode mode) {
        if (isReadOnly()) {
            return;
        }
        const QString clip = QGuiApplication::clipboard()->text(mode);
        const QStringView view(clip);
        const std::u16string_view line = backend::FirstLine(
            std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
        if (!line.empty() || hasSelectedText()) {
            insert(QStringView(line.data(), static_cast<qsizetype>(line.size())).toString());
        }
    }
    // A character the handler put in place of the typed one.
    void Act(char32_t key) {
        if (key == 0 || isReadOnly()) {
            return;
        }
        if (key == U'\b') {
            backspace();
        } else if (key >= 32) {
            insert(QStringView(QChar::fromUcs4(key)).toString());
        }
    }
};

class EditImpl final : public QtWidget<backend::EditImpl, LineEdit> {
public:
    explicit EditImpl(TEdit& edit) : QtWidget(edit, new LineEdit, false) {
        widget_->edit = &edit;
        widget_->setMaxLength(kNoLimit);
        QObject::connect(widget_.data(), &QLineEdit::textChanged,
                         [this, &edit](const QString& text) {
                             if (!text.isValidUtf16()) {
                                 DropHalfCharacters(); // changes the text again
                                 return;
                             }
                             MergeFallbacksFor(text);
                             backend::Dispatch::TextEdited(edit);
                         });
    }
    void SetText(const std::string& text) override { widget_->setText(ToQString(text)); }
    std::string Text() const override { return ToStd(widget_->text()); }
    void SetColor(TColor c) override {
        QPalette p = widget_->palette();
        p.setColor(QPalette::Base, ToQColor(c));
        widget_->setPalette(p);
    }
    void SetMaxLength(int n) override { widget_->setMaxLength(n == 0 ? kNoLimit : n); }
    void SetReadOnly(bool v) override { widget_->setReadOnly(v); }
    void SelectAll() override { widget_->selectAll(); }

private:
    static constexpr int kNoLimit = 32767;

    // The face asked for draws alone while it covers the text (see ToQFont); a pasted character
    // that it lacks brings in Qt's per-character fallback faces, from then on.
    void MergeFallbacksFor(const QString& text) {
        QFont font = widget_->font();
        if (!(font.styleStrategy() & QFont::NoFontMerging)) {
            return;
        }
        const QFontMetrics metrics(font);
        for (const char32_t c : text.toUcs4()) {
            if (c >= 0x80 && !metrics.inFontUcs4(c)) {
                font.setStyleStrategy(
                    QFont::StyleStrategy(font.styleStrategy() & ~QFont::NoFontMerging));
                widget_->setFont(font);
                return;
            }
        }
    }

    // The length limit counts UTF-16 units, so a paste can be cut inside a character (an emoji
    // at the end), and a clipboard can hold unpaired surrogates: such halves are not characters.
    void DropHalfCharacters() {
        const QString text = widget_->text();
        QString kept;
        kept.reserve(text.size());
        const int cursor = widget_->cursorPosition();
        int dropped = 0; // before the cursor
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                kept += c;
                kept += text[++i];
            } else if (c.isSurrogate()) {
                dropped += i < cursor ? 1 : 0;
            } else {
                kept += c;
            }
        }
        widget_->setText(kept);
        widget_->setCursorPosition(cursor - dropped);
    }
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<EditImpl> CreateEdit(TEdit& edit) {
    return std::make_unique<qt::EditImpl>(edit);
}

} // namespace forms::backend
