// Top-level forms: shown or hidden, active or not, their modal loops and window states. A modal
// loop runs what is posted and what a test answers it with; a loop that nothing could end any
// more ends itself, as a session's end would, and says so (UnendedModalLoops in testing.h).
#include "forms/form.h"

#include "forms/application.h"
#include "forms/null/widget.h"

#include <algorithm>

namespace forms::null {

NullForm::NullForm(TForm& form) : NullWidget(form) {
    TheWorld().windows.push_back(this);
}

NullForm::~NullForm() {
    World& w = TheWorld();
    EndModal();
    if (w.active == this) {
        w.active = nullptr;
    }
    for (NullForm* f : w.windows) {
        if (f->opener_ == this) {
            f->opener_ = nullptr;
        }
    }
    w.windows.erase(std::remove(w.windows.begin(), w.windows.end(), this), w.windows.end());
}

void NullForm::Show() {
    World& w = TheWorld();
    if (Form().Modal() && !shown_) {
        opener_ = w.active != this ? w.active : nullptr; // the window it belongs to
    }
    shown_ = true;
    Activate(this);
}

void NullForm::Hide() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    World& w = TheWorld();
    if (w.active == this) {
        // The window it was opened over is active again, with the focus it had.
        NullForm* next = opener_;
        if (next == nullptr || !next->shown_) {
            next = nullptr;
            for (auto it = w.windows.rbegin(); it != w.windows.rend(); ++it) {
                if (*it != this && (*it)->shown_) {
                    next = *it;
                    break;
                }
            }
        }
        Activate(next);
    }
    opener_ = nullptr;
}

void NullForm::RunModal() {
    if (end_requested_) {
        end_requested_ = false;
        return;
    }
    World& w = TheWorld();
    in_loop_ = true;
    const std::string caption = Form().Caption();
    if (!w.modal_answers.empty()) {
        auto answer = std::move(w.modal_answers.front());
        w.modal_answers.erase(w.modal_answers.begin());
        TForm& form = Form();
        backend::Dispatch::Guard([&] { answer(form); });
    }
    // `this` may be gone: the answer may have destroyed the form, which ends the loop.
    while (Alive(this) && !end_requested_) {
        if (!RunPosted()) {
            w.unended_modal_loops.push_back(caption);
            break;
        }
    }
    if (Alive(this)) {
        in_loop_ = false;
        end_requested_ = false;
    }
}

void NullForm::EndModal() {
    end_requested_ = true;
}

// A maximised window fills the work area, and gets its normal bounds back when restored, as a
// window manager does.
void NullForm::SetWindowState(TWindowState s) {
    if (s == state_) {
        return;
    }
    const TWindowState was = state_;
    state_ = s;
    if (shown_) {
        if (s == TWindowState::wsMaximized) {
            normal_ = bounds_;
            bounds_ = Application->Impl().WorkArea();
            backend::Dispatch::Moved(Form(), bounds_);
        } else if (was == TWindowState::wsMaximized) {
            bounds_ = normal_;
            backend::Dispatch::Moved(Form(), bounds_);
        }
        if (!Alive(this)) {
            return;
        }
        backend::Dispatch::WindowStateChanged(Form());
        if (Alive(this) && s == TWindowState::wsMinimized && TheWorld().active == this) {
            Activate(nullptr);
        }
    }
}

void NullForm::ShowMenu(TPoint, const std::vector<backend::WindowMenuItem>& items, bool) {
    std::string captions;
    for (const auto& item : items) {
        captions += (captions.empty() ? "" : "|") + item.caption;
    }
    World& w = TheWorld();
    w.menus.push_back(captions);
    if (w.menu_choices.empty()) {
        return; // dismissed
    }
    const int chosen = w.menu_choices.front();
    w.menu_choices.erase(w.menu_choices.begin());
    if (chosen >= 0 && std::size_t(chosen) < items.size() && items[std::size_t(chosen)].enabled &&
        items[std::size_t(chosen)].action) {
        items[std::size_t(chosen)].action();
    }
}

void NullForm::Raise() {
    if (shown_) {
        Activate(this);
    }
}

bool NullForm::TakeKey(int key, TShiftState shift, std::u32string_view) {
    backend::Dispatch::KeyDown(Form(), key, shift);
    return true;
}

void NullForm::PaintSelf(TCanvas& canvas) const {
    NullWidgetBase::PaintSelf(canvas);
}

} // namespace forms::null

namespace forms::backend {

std::unique_ptr<FormImpl> CreateForm(TForm& form) {
    return std::make_unique<null::NullForm>(form);
}

} // namespace forms::backend
