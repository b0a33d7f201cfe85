// The application object: start-up, the message loop, the main form, the default error report,
// message boxes and the beep.
#pragma once

#include "forms/form.h"

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

namespace backend {
class ApplicationImpl;
}

// Buttons and icon of a message box (one of each); the button that closed it comes back as a
// modal result (mrOk, mrCancel, mrYes, mrNo).
enum TMsgBoxFlag : unsigned {
    mbOk = 0x0,
    mbOkCancel = 0x1,
    mbYesNo = 0x4,
    mbIconStop = 0x10,
    mbIconQuestion = 0x20,
    mbIconWarning = 0x30,
    mbIconInformation = 0x40,
};
using TMsgBoxFlags = unsigned;

// The backend's toolkit's options; none where the toolkit reads no command line (Win32).
std::span<const TToolkitOption> ToolkitOptions();

// Where a program's answer on its command line (--help, --version, a wrong option) is written:
// standard output and error, except that one which goes nowhere is the console the program was
// started from, if there is one (a Windows GUI program gets no console of its own). A redirection
// is kept.
TAnswerStreams AnswerStreams();

class TApplication : public TComponent {
    FORMS_CLASS(TApplication)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // Brings up the window system. Safe to call twice.
    void Initialize();
    // The toolkit's options from the command line (ToolkitOptions), for Initialize to hand on.
    void SetToolkitArguments(std::vector<std::string> args) { toolkit_args_ = std::move(args); }
    const std::vector<std::string>& ToolkitArguments() const { return toolkit_args_; }
    bool Initialized() const { return impl_ != nullptr; }

    // A new T owned by the application, its components created from the resource named after T;
    // the first form created becomes MainForm. A failure here is reported (standard error, and a
    // message box where there is a display) and ends the process with exit code 1.
    template <class T> void CreateForm(T*& reference) {
        reference = nullptr;
        T* made = nullptr;
        CreateFormOf(
            T::StaticClassInfo(),
            [this, &made]() -> TForm* { return made = TComponent::Create<T>(this); },
            [&reference] { reference = nullptr; });
        reference = made;
    }

    // Shows the main form and runs the loop until the main form is closed or the session ends;
    // then destroys the forms and the window system.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the events that are waiting, then returns.
    void ProcessMessages();

    TForm* MainForm() const { return main_form_; }
    // The executable's file name without its extension.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    // The name of the program's desktop entry (without ".desktop"): a dock shows that entry's
    // icon and name for the windows, and Wayland's app id is the same name. Set it first.
    const std::string& DesktopName() const { return desktop_name_; }
    void SetDesktopName(const std::string& name);
    void Minimize();
    void Restore();

    // The default error report of an exception that escaped an event handler.
    void HandleException(std::exception_ptr e);
    void ShowException(const std::exception& e);
    // The window menu's entries where a backend draws that menu itself.
    TWindowMenuCaptions WindowMenuCaptions;

    // Called instead of the report, where set (tests, tools).
    std::function<void(const std::string& message)> OnException;

    // A modal message box; its text reads in the direction of its first letter (forms/text.h).
    TModalResult ShowMessageBox(const std::string& text, const std::string& caption,
                                TMsgBoxFlags flags);

    backend::ApplicationImpl& Impl();

    // Destroys the forms, newest first, then the window system. Run does it at its end.
    void Finalize();

private:
    void CreateFormOf(const ClassInfo& info, const std::function<TForm*()>& make,
                      std::function<void()> clearReference);
    [[noreturn]] void StartupFailed(const std::string& message);
    void ShowReport(const std::string& text);

    std::unique_ptr<backend::ApplicationImpl> impl_;
    TForm* main_form_ = nullptr;
    std::vector<std::function<void()>> clear_references_;
    std::string title_;
    std::string desktop_name_;
    std::vector<std::string> toolkit_args_;
    bool terminated_ = false;
    bool running_ = false;
};

// The application object of the process.
extern TApplication* const Application;

// The error report's text: the message, with a full stop appended when it is not empty and its
// last character has a greater code than that of ".".
std::string ReportText(const std::string& message);

// The desktop's default beep.
void Beep();
// Puts the text on the desktop's clipboard.
void SetClipboardText(const std::string& text);

} // namespace forms
