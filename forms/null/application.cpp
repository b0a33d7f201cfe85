// The application's side of the headless window system: its loop runs what was posted until
// nothing is left or it is told to quit; message boxes are recorded and answered at once.
#include "forms/application.h"

#include "forms/null/widget.h"

#include <filesystem>
#include <system_error>

namespace forms::null {

namespace {

class ApplicationImpl final : public backend::ApplicationImpl {
public:
    void Run() override {
        // Nothing but posted work can come: no window system sends events.
        while (!quit_ && RunPosted()) {
        }
    }
    void Quit() override { quit_ = true; }
    void ProcessMessages() override { RunPosted(); }

    TModalResult ShowMessageBox(const std::string& text, const std::string& caption,
                                TMsgBoxFlags flags, bool rightToLeft) override {
        World& w = TheWorld();
        NullForm* opener = w.active;
        const ShownMessageBox box{text, caption, flags, rightToLeft,
                                  opener != nullptr ? &opener->Form() : nullptr};
        w.boxes.push_back(box);
        // The box is the active window while it is up.
        Activate(nullptr);
        const unsigned buttons = flags & 0x0F;
        TModalResult result = buttons == mbYesNo ? mrYes : mrOk;
        if (!w.box_answers.empty()) {
            auto answer = std::move(w.box_answers.front());
            w.box_answers.erase(w.box_answers.begin());
            backend::Dispatch::Guard([&] { result = answer(box); });
        }
        if (Alive(opener) && opener->Shown() && w.active == nullptr) {
            Activate(opener);
        }
        return result;
    }
    void Beep() override { ++TheWorld().beeps; }
    void SetClipboardText(const std::string& text) override { TheWorld().clipboard = text; }
    void SetTitle(const std::string&) override {}
    void SetDesktopName(const std::string&) override {}
    void SetIcon(std::span<const std::uint8_t>) override {}
    TRect ScreenBounds() const override { return {0, 0, 1920, 1080}; }
    TRect WorkArea() const override { return {0, 0, 1920, 1040}; }
    bool HasDisplay() const override { return false; }

private:
    bool quit_ = false;
};

} // namespace
} // namespace forms::null

namespace forms::backend {

std::unique_ptr<ApplicationImpl> CreateApplication(TApplication&) {
    return std::make_unique<null::ApplicationImpl>();
}

std::span<const TToolkitOption> ToolkitOptions() {
    return {}; // no toolkit to read a command line
}

// No platform, no scheme: the palette the descriptions were designed with.
std::uint32_t SystemColorRGB(int index) {
    return ClassicSystemColorRGB(index);
}

TAnswerStreams AnswerStreams() {
    return {stdout, stderr};
}

std::string ExecutableTitle() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return "application";
    }
    return exe.stem().string();
}

std::span<const std::uint8_t> NativeResource(std::string_view) {
    return {};
}

} // namespace forms::backend
