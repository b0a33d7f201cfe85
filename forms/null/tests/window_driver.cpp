// The window contract on the headless backend: its modal windows are answered from the queues of
// forms/null/testing.h.
#include "window_driver.h"

#include "forms/null/testing.h"

namespace windowdriver {

namespace {
// What the answer chose for a message box.
forms::TModalResult g_box_result = forms::mrOk;
} // namespace

void WhenModal(std::function<void(const Modal&)> answer) {
    forms::null::CancelAnswers(); // one watch at a time, as on the other backends
    forms::null::WhenModal([answer](forms::TForm& f) {
        Modal m;
        m.form = &f;
        m.caption = f.Caption();
        m.owner = forms::null::WindowOpener(f);
        m.othersWait = true; // the loop runs only what the modal window gives it
        m.window = &f;
        forms::null::CancelAnswers(); // the message box's answer, which this window took
        answer(m);
    });
    forms::null::WhenMessageBox([answer](const forms::null::MessageBoxSeen& box) {
        Modal m;
        m.caption = box.caption;
        m.text = box.text;
        m.stopIcon = (box.flags & 0xF0) == forms::mbIconStop;
        m.buttons = (box.flags & 0x0F) == forms::mbOk ? 1 : 2;
        m.owner = box.opener;
        m.othersWait = true;
        m.startsAtTheLeft = !box.rightToLeft;
        g_box_result = forms::mrOk;
        forms::null::CancelAnswers();
        answer(m);
        return g_box_result;
    });
}

void StopWatching() {
    forms::null::CancelAnswers();
}

void Accept(const Modal&) {
    g_box_result = forms::mrOk;
}

void Close(const Modal& window) {
    if (window.form != nullptr) {
        forms::null::RequestClose(*window.form);
    } else {
        g_box_result = forms::mrCancel;
    }
}

bool ShowActive(forms::TForm& form) {
    form.Show();
    return forms::null::ActiveForm() == &form;
}

forms::TWinControl* Focused() {
    return forms::null::FocusedControl();
}

void Type(forms::TEdit& edit, char32_t c) {
    edit.SetFocus();
    forms::null::Type(std::u32string(1, c));
}

bool WaitFor(const std::function<bool()>& done) {
    forms::Application->ProcessMessages(); // nothing else can come
    return done();
}

} // namespace windowdriver
