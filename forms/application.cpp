/*
 * Keeps the program's one application object, which owns the forms and the link to the window
 * system. CreateFormOf brings the window system up on first use and makes the forms, Run shows the
 * first of them and stays in the backend's loop, and Finalize takes everything down. A title or
 * desktop name set before the window system exists is stored and handed over by Initialize. A
 * std::exception during start-up ends the process; one passed to HandleException goes to
 * OnException, a message box or standard error.
 */
#include "forms/application.h"

#include "forms/backend.h"
#include "forms/resources.h"
#include "forms/text.h"

#include <cstdio>
#include <cstdlib>

namespace forms {

namespace {
// Never destroyed: Run and a failed start take the forms down, then the window system, in that
// order. A toolkit that ends the process from inside its loop (its display gone) leaves both to
// the process's end, as its own objects are; destroyed then, after the toolkit's statics, the
// widgets would reach into what is gone.
TApplication& Instance() {
    static TApplication* const app = TComponent::Create<TApplication>(nullptr);
    return *app;
}
} // namespace

// Built during static initialisation, while the window system waits for Initialize. A static
// initialiser in another file may run earlier and still find this null.
TApplication* const Application = &Instance();

const ClassInfo& TApplication::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TApplication>("TApplication", &TComponent::StaticClassInfo()).Build();
    return info;
}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), title_(backend::ExecutableTitle()) {}

TApplication::~TApplication() {
    Finalize();
}

void TApplication::Initialize() {
    if (impl_) {
        return;
    }
    try {
        // Assigned before the calls below, so that if one of them throws, StartupFailed already
        // has a backend to show the report with.
        impl_ = backend::CreateApplication(*this);
        impl_->SetTitle(title_);
        if (!desktop_name_.empty()) {
            impl_->SetDesktopName(desktop_name_);
        }
        if (const resources::Resource* icon = resources::Find("MAINICON")) {
            impl_->SetIcon(icon->data);
        }
    } catch (const std::exception& e) {
        StartupFailed(e.what());
    }
}

backend::ApplicationImpl& TApplication::Impl() {
    if (!impl_) {
        throw EFormsError("the application has not been initialised");
    }
    return *impl_;
}

void TApplication::CreateFormOf(const ClassInfo& info, const std::function<TForm*()>& make,
                                std::function<void()> clearReference) {
    TForm* form = nullptr;
    try {
        Initialize();
        form = make();
        form->LoadFromResource(info);
    } catch (const std::exception& e) {
        StartupFailed(e.what());
    }
    // Reached only with a loaded form, since StartupFailed exits. Finalize runs these callbacks
    // after deleting the forms.
    clear_references_.push_back(std::move(clearReference));
    if (main_form_ == nullptr) {
        main_form_ = form;
    }
}

void TApplication::StartupFailed(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
    std::fflush(stderr);
    if (impl_ && impl_->HasDisplay()) {
        try {
            ShowReport(ReportText(message));
        } catch (...) {
            // Standard error already has the report.
        }
    }
    // exit does not destroy the application object, so the forms and the window system must go
    // here.
    Finalize();
    std::exit(1);
}

void TApplication::Run() {
    if (main_form_ == nullptr || !impl_) {
        return;
    }
    running_ = true;
    backend::Dispatch::Guard([this] { main_form_->Show(); });
    // Show may already have led to Terminate, whose Quit then came before the loop began; the flag
    // keeps the loop from starting.
    if (!terminated_) {
        impl_->Run();
    }
    running_ = false;
    Finalize();
}

void TApplication::Terminate() {
    terminated_ = true;
    if (impl_) {
        impl_->Quit();
    }
}

void TApplication::ProcessMessages() {
    Impl().ProcessMessages();
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    if (impl_) {
        impl_->SetTitle(title);
    }
}

void TApplication::SetDesktopName(const std::string& name) {
    desktop_name_ = name;
    if (impl_) {
        impl_->SetDesktopName(name);
    }
}

void TApplication::Minimize() {
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* f = dynamic_cast<TForm*>(Components(i)); f != nullptr && f->Showing()) {
            f->SetWindowState(TWindowState::wsMinimized);
        }
    }
}

void TApplication::Restore() {
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* f = dynamic_cast<TForm*>(Components(i));
            f != nullptr && f->WindowState() == TWindowState::wsMinimized) {
            f->SetWindowState(TWindowState::wsNormal);
        }
    }
}

void TApplication::HandleException(std::exception_ptr e) {
    try {
        // Rethrowing recovers the exception's type, so e must not be null.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        ShowException(ex);
    } catch (...) {
        ShowException(EFormsError("unknown failure"));
    }
}

void TApplication::ShowException(const std::exception& e) {
    const std::string text = ReportText(e.what());
    // The handler gets the message as thrown, without the added full stop, and replaces the box.
    if (OnException) {
        OnException(e.what());
        return;
    }
    if (!impl_) {
        std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
        return;
    }
    ShowReport(text);
}

// The report is an English sentence: it reads left to right whatever it quotes (a Persian letter
// first would otherwise turn the whole line round).
void TApplication::ShowReport(const std::string& text) {
    // Uses impl_ unchecked: StartupFailed and ShowException test it first.
    impl_->ShowMessageBox(text, title_, mbOk | mbIconStop, false);
}

TModalResult TApplication::ShowMessageBox(const std::string& text, const std::string& caption,
                                          TMsgBoxFlags flags) {
    return Impl().ShowMessageBox(text, caption, flags, IsRightToLeft(text));
}

void TApplication::Finalize() {
    // The forms with their components first, newest first, then the window system.
    while (ComponentCount() > 0) {
        TComponent* c = Components(ComponentCount() - 1);
        // Cleared before the delete, so that code run by the form's destructor does not find a
        // main form half gone.
        if (c == main_form_) {
            main_form_ = nullptr;
        }
        delete c;
    }
    main_form_ = nullptr;
    for (auto& clear : clear_references_) {
        clear();
    }
    clear_references_.clear();
    impl_.reset();
}

std::string ReportText(const std::string& message) {
    // Letters, digits and UTF-8 bytes lie above '.' (0x2E): "disk full" becomes "disk full.",
    // while a message ending in a quote (0x27) or a full stop stays as it is. Without the cast,
    // UTF-8 bytes would be negative where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void Beep() {
    // Throws EFormsError before Initialize, as SetClipboardText does.
    Application->Impl().Beep();
}

void SetClipboardText(const std::string& text) {
    Application->Impl().SetClipboardText(text);
}

std::span<const TToolkitOption> ToolkitOptions() {
    return backend::ToolkitOptions();
}

TAnswerStreams AnswerStreams() {
    return backend::AnswerStreams();
}

} // namespace forms
