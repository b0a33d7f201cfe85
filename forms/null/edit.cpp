// The one-line edit with the classic key model: the control's key handlers see every character,
// and may replace or swallow it; what they let through edits the text as a native edit does.
#include "forms/null/canvas.h"
#include "forms/null/widget.h"
#include "forms/stdctrls.h"
#include "forms/text.h"

#include <algorithm>

namespace forms::null {

namespace {
std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(utf8, i, c);
        if (n == 0) {
            // A byte that does not decode becomes the replacement character and is stepped over
            // alone, so the loop moves on whatever the input.
            c = 0xFFFD;
        }
        i += n == 0 ? 1 : n;
        if (c >= 0x10000) {
            // Characters beyond 16 bits become two units: U+1F600 less 0x10000 is 0xF600, which
            // gives 0xD83D and 0xDE00. Caret positions and the length limit count these units, not
            // characters.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            // The ++i takes the second half along, so the loop does not meet it again as a stray
            // one.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            continue; // half a character is none
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The first unit of a pair; Low tells the second. Code that cuts, steps or deletes asks these two
// so as not to split a character.
bool High(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool Low(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}
} // namespace

NullEdit::NullEdit(TEdit& edit) : NullWidget(edit), edit_(edit) {
    color_ = clWindow;
}

// Ignores read_only_, which holds back only the user's edits. Setting the text it already has
// keeps the caret and selection and reports no change.
void NullEdit::SetText(const std::string& text) {
    std::u16string t = ToUtf16(text);
    if (max_length_ > 0 && t.size() > std::size_t(max_length_)) {
        t.resize(std::size_t(max_length_));
        // With a limit of 3, two letters and a paired character are cut to three units, the last
        // being half a pair; dropping it leaves the two letters.
        if (!t.empty() && High(t.back())) {
            t.pop_back();
        }
    }
    if (t == text_) {
        return;
    }
    text_ = std::move(t);
    caret_ = anchor_ = text_.size();
    Changed();
}

std::string NullEdit::Text() const {
    return ToUtf8(text_);
}

void NullEdit::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

std::u16string NullEdit::SelectedText() const {
    // The anchor is where the selection began and may lie after the caret, so the two are sorted
    // first.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return text_.substr(from, to - from);
}

void NullEdit::Changed() {
    backend::Dispatch::TextEdited(edit_);
}

// Neither checks read_only_ nor reports the change; both are left to the callers, so that Insert
// can report a replacement once.
void NullEdit::EraseSelection() {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    text_.erase(from, to - from);
    caret_ = anchor_ = from;
}

// Typed or pasted text, cut to the length limit, never inside a character.
void NullEdit::Insert(std::u16string_view s) {
    if (read_only_) {
        return;
    }
    const std::u16string before = text_;
    EraseSelection();
    if (max_length_ > 0) {
        // Measured after the selection is gone, so a full text can still be typed over: with a
        // limit of 5 and three of five units selected, there is room for 3.
        const std::size_t room =
            text_.size() >= std::size_t(max_length_) ? 0 : std::size_t(max_length_) - text_.size();
        if (s.size() > room) {
            s = s.substr(0, room);
            if (!s.empty() && High(s.back())) {
                s.remove_suffix(1);
            }
        }
    }
    text_.insert(caret_, s);
    caret_ = anchor_ = caret_ + s.size();
    // Replacing a selection by the same text, or typing into a full edit, is no change and tells
    // the control nothing.
    if (text_ != before) {
        Changed();
    }
}

// The target may lie past the end and is cut to it. With extend the anchor stays, which makes or
// alters the selection.
void NullEdit::Move(std::size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) {
        anchor_ = caret_;
    }
}

void NullEdit::Paste() {
    if (read_only_) {
        return;
    }
    const std::u16string clip = ToUtf16(TheWorld().clipboard);
    const std::u16string_view line = backend::FirstLine(clip);
    // An empty line still replaces a selection, that is, deletes it; with nothing selected there
    // is nothing to do.
    if (!line.empty() || anchor_ != caret_) {
        Insert(line);
    }
}

// A character the handler put in place of the typed one, or the typed one let through.
void NullEdit::Act(char32_t key) {
    // A key of 0 is one the handler swallowed.
    if (key == 0 || read_only_) {
        return;
    }
    if (key == U'\b') {
        if (anchor_ != caret_) {
            EraseSelection();
            Changed();
        } else if (caret_ > 0) {
            // Removes both halves when a pair stands before the caret. The limit of 2 on caret_
            // keeps the second look from reading before the text.
            const std::size_t n =
                caret_ >= 2 && Low(text_[caret_ - 1]) && High(text_[caret_ - 2]) ? 2 : 1;
            text_.erase(caret_ - n, n);
            caret_ = anchor_ = caret_ - n;
            Changed();
        }
    } else if (key >= 32) {
        std::u16string one;
        if (key >= 0x10000) {
            one += char16_t(0xD800 + ((key - 0x10000) >> 10));
            one += char16_t(0xDC00 + ((key - 0x10000) & 0x3FF));
        } else {
            one += char16_t(key);
        }
        Insert(one);
    }
}

// True means the key is used up, false that it goes on to the form. KeyDown comes first, then keys
// without characters move or delete, then each character passes through KeyPress before it acts.
bool NullEdit::TakeKey(int key, TShiftState shift, std::u32string_view chars) {
    backend::Dispatch::KeyDown(edit_, key, shift);
    // The handler may have destroyed this edit, so no member may be touched before this test; the
    // one after KeyPress is there for the same reason.
    if (!Alive(this)) {
        return true;
    }
    const bool extend = (shift & ssShift) != 0;
    if (chars.empty()) {
        switch (key) {
        case vkLeft:
            Move(caret_ == 0 ? 0 : caret_ - (caret_ >= 2 && Low(text_[caret_ - 1]) ? 2 : 1),
                 extend);
            return true;
        case vkRight:
            Move(caret_ + (caret_ < text_.size() && High(text_[caret_]) ? 2 : 1), extend);
            return true;
        case vkHome:
            Move(0, extend);
            return true;
        case vkEnd:
            Move(text_.size(), extend);
            return true;
        case vkDelete:
            if (read_only_) {
                return true;
            }
            if (anchor_ == caret_ && caret_ < text_.size()) {
                // With nothing selected, Delete selects the character after the caret, both halves
                // of a pair, and erases it as a selection.
                anchor_ = caret_ + (High(text_[caret_]) ? 2 : 1);
            }
            if (anchor_ != caret_) {
                EraseSelection();
                Changed();
            }
            return true;
        default:
            return false; // function keys and the like go on to the form
        }
    }
    for (char32_t typed : chars) {
        const char32_t k = backend::Dispatch::KeyPress(edit_, typed);
        if (!Alive(this)) {
            return true;
        }
        // A replaced key is plain input: it goes straight to Act and gets neither the Ctrl
        // meanings nor the Enter and Escape treatment below.
        if (k != typed) {
            Act(k);
            continue;
        }
        // The native meaning of what the handler let through.
        if (shift & ssCtrl) {
            switch (typed) {
            case 0x01: // Ctrl+A
                SelectAll();
                break;
            case 0x03: // Ctrl+C
                if (anchor_ != caret_) {
                    TheWorld().clipboard = ToUtf8(SelectedText());
                }
                break;
            case 0x16: // Ctrl+V
                Paste();
                break;
            case 0x18: // Ctrl+X
                // Cutting needs a writable edit; copying above does not.
                if (anchor_ != caret_ && !read_only_) {
                    TheWorld().clipboard = ToUtf8(SelectedText());
                    EraseSelection();
                    Changed();
                }
                break;
            default:
                break;
            }
            // Other Ctrl characters end here and are not typed.
            continue;
        }
        if (typed == U'\r' || typed == 0x1B) {
            return false; // Enter and Escape are the dialog's, not the edit's
        }
        Act(typed);
    }
    return true;
}

void NullEdit::PaintSelf(TCanvas& canvas) const {
    // The base paints first so that the text lies on top of it.
    NullWidgetBase::PaintSelf(canvas);
    const std::string text = Text();
    canvas.Font.Assign(font_);
    // Leaves 2 pixels free at either side. The reading direction is taken from the text itself.
    canvas.TextRect({2, 0, bounds_.Width() - 2, bounds_.Height()}, text,
                    tfVCenter | tfSingleLine | (IsRightToLeft(text) ? tfRtlReading : 0u));
}

} // namespace forms::null

namespace forms::backend {

std::unique_ptr<EditImpl> CreateEdit(TEdit& edit) {
    return std::make_unique<null::NullEdit>(edit);
}

} // namespace forms::backend
