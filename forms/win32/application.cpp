// The application on Win32: the message loop, message boxes, the beep, the screen, the session.
#include "forms/win32/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <utility>

namespace forms::win32 {

int g_beeps = 0;

namespace {

const wchar_t* const kApplicationClass = L"FormsApplication";
constexpr UINT kHandOnActivation = WM_APP + 1;

bool g_minimised = false;
HWND g_box_owner = nullptr;

HWND MainFormWindow() {
    TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    return main != nullptr ? WindowOf(main->Impl()) : nullptr;
}

// The window that takes the activation for the application: the main form, or the modal window
// or message box that it waits for.
HWND ActiveTarget() {
    HWND main = MainFormWindow();
    if (main == nullptr || !IsWindowVisible(main)) {
        return nullptr;
    }
    HWND last = GetLastActivePopup(main);
    return last != nullptr && IsWindowVisible(last) && IsWindowEnabled(last) ? last : main;
}

// What the task bar sends to the application window goes on to the main form. Log-off reaches
// every top-level window; the application window, which always exists, ends the loop.
LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    try {
        switch (msg) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (w) {
                Application->Terminate();
            }
            return 0;
        case WM_CLOSE:
            if (HWND main = MainFormWindow()) {
                PostMessageW(main, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_MINIMIZE) {
                MinimiseApplication();
                return 0;
            }
            if ((w & 0xFFF0) == SC_RESTORE) {
                const LRESULT r = DefWindowProcW(hwnd, msg, w, l);
                RestoreApplication();
                return r;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) {
                PostMessageW(hwnd, kHandOnActivation, 0, 0);
            }
            return 0;
        case kHandOnActivation:
            if (!g_minimised && GetActiveWindow() == hwnd) {
                if (HWND target = ActiveTarget()) {
                    SetForegroundWindow(target);
                }
            }
            return 0;
        default:
            break;
        }
        return DefWindowProcW(hwnd, msg, w, l);
    } catch (...) {
        KeepException(std::current_exception());
        return 0;
    }
}

// The window a message box belongs to: the active one of ours, so that it is modal to it.
HWND MessageOwner() {
    HWND active = GetActiveWindow();
    if (active != nullptr && ControlOf(active) != nullptr) {
        return active;
    }
    if (TForm* main = Application->MainForm(); main != nullptr && main->Showing()) {
        return WindowOf(main->Impl());
    }
    return nullptr;
}

class ApplicationImpl final : public backend::ApplicationImpl {
public:
    explicit ApplicationImpl(TApplication&) {
        BecomeDpiAware();
        ApplicationWindow();
    }

    void Run() override {
        MSG msg;
        while (!quit_) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0 || got == -1) {
                break;
            }
            if (!HandleTab(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            ReportKeptException();
        }
    }
    void Quit() override {
        quit_ = true;
        PostQuitMessage(0);
    }
    void ProcessMessages() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam)); // for the loop that waits for it
                break;
            }
            if (!HandleTab(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            ReportKeptException();
        }
    }

    // Message boxes have the system's current look (common controls 6) where the program names
    // those in its manifest resource 2; the loader reads resource 1 alone, so the library is
    // loaded only when a message box is shown, not at every start for the edit.
    static HANDLE CommonControlsContext() {
        static const HANDLE context = [] {
            wchar_t file[MAX_PATH];
            if (GetModuleFileNameW(nullptr, file, MAX_PATH) == 0 ||
                FindResourceW(nullptr, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24)) == nullptr) {
                return INVALID_HANDLE_VALUE;
            }
            ACTCTXW actx{};
            actx.cbSize = sizeof(actx);
            actx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
            actx.lpSource = file;
            actx.hModule = GetModuleHandleW(nullptr);
            actx.lpResourceName = MAKEINTRESOURCEW(2);
            return CreateActCtxW(&actx);
        }();
        return context;
    }

    TModalResult ShowMessageBox(const std::string& text, const std::string& caption,
                                TMsgBoxFlags flags, bool rightToLeft) override {
        ULONG_PTR cookie = 0;
        const HANDLE context = CommonControlsContext();
        const bool activated =
            context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie) != FALSE;
        static_assert(mbOkCancel == MB_OKCANCEL && mbYesNo == MB_YESNO &&
                      mbIconStop == MB_ICONSTOP && mbIconQuestion == MB_ICONQUESTION &&
                      mbIconWarning == MB_ICONWARNING && mbIconInformation == MB_ICONINFORMATION);
        HWND owner = MessageOwner();
        const HWND outer_owner = std::exchange(g_box_owner, owner);
        const int chosen =
            MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(),
                        flags | (rightToLeft ? MB_RTLREADING : 0u) |
                            (owner == nullptr ? MB_TASKMODAL : 0u) | MB_SETFOREGROUND);
        g_box_owner = outer_owner;
        if (activated) {
            DeactivateActCtx(0, cookie);
        }
        switch (chosen) {
        case IDCANCEL:
            return mrCancel;
        case IDYES:
            return mrYes;
        case IDNO:
            return mrNo;
        default:
            return mrOk;
        }
    }

    void Beep() override {
        ++g_beeps;
        if (std::getenv("FORMS_SILENT") == nullptr) {
            MessageBeep(0);
        }
    }

    void SetClipboardText(const std::string& text) override {
        const std::wstring w = Widen(text);
        if (!OpenClipboard(ApplicationWindow())) {
            return;
        }
        EmptyClipboard();
        const SIZE_T bytes = (w.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* p = GlobalLock(h)) {
                std::memcpy(p, w.c_str(), bytes);
                GlobalUnlock(h);
                if (SetClipboardData(CF_UNICODETEXT, h) == nullptr) {
                    GlobalFree(h);
                }
            } else {
                GlobalFree(h);
            }
        }
        CloseClipboard();
    }

    void SetTitle(const std::string& title) override {
        SetWindowTextW(ApplicationWindow(), Widen(title).c_str());
    }
    void SetDesktopName(const std::string&) override {} // a desktop entry is not a Windows thing
    void SetIcon(std::span<const std::uint8_t>) override {} // the MAINICON resource is the icon
    TRect ScreenBounds() const override {
        const double s = ScaleOf(nullptr);
        return {0, 0, ToLogical(GetSystemMetrics(SM_CXSCREEN), s),
                ToLogical(GetSystemMetrics(SM_CYSCREEN), s)};
    }
    TRect WorkArea() const override {
        RECT rc{};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0)) {
            return ScreenBounds();
        }
        const double s = ScaleOf(nullptr);
        return {ToLogical(rc.left, s), ToLogical(rc.top, s), ToLogical(rc.right, s),
                ToLogical(rc.bottom, s)};
    }
    bool HasDisplay() const override { return true; }

private:
    bool quit_ = false;
};

} // namespace

HWND ApplicationWindow() {
    static HWND app = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ApplicationProc;
        wc.hInstance = Instance();
        wc.lpszClassName = kApplicationClass;
        wc.hIcon = ProgramIcon(false);
        wc.hIconSm = ProgramIcon(true);
        RegisterClassExW(&wc);
        // Zero-sized at the screen's centre: visible for the task bar, never seen.
        return CreateWindowExW(0, kApplicationClass, L"",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                   WS_CLIPSIBLINGS,
                               GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                               0, 0, nullptr, nullptr, Instance(), nullptr);
    }();
    return app;
}

void ShowApplicationWindow(int show) {
    HWND app = ApplicationWindow();
    const bool minimise = show == SW_MINIMIZE || show == SW_SHOWMINIMIZED ||
                          show == SW_SHOWMINNOACTIVE || show == SW_FORCEMINIMIZE;
    if (minimise) {
        g_minimised = true;
        ShowWindow(app, show);
    } else if (!IsWindowVisible(app)) {
        ShowWindow(app, SW_SHOWNA);
    }
}

void MinimiseApplication() {
    HWND main = MainFormWindow();
    if (g_minimised || main == nullptr) {
        return;
    }
    g_minimised = true;
    ShowOwnedPopups(main, FALSE);
    ShowWindow(main, SW_HIDE);
    ShowWindow(ApplicationWindow(), SW_MINIMIZE);
}

void RestoreApplication() {
    HWND main = MainFormWindow();
    if (!g_minimised || main == nullptr) {
        return;
    }
    g_minimised = false;
    HWND app = ApplicationWindow();
    if (IsIconic(app)) {
        ShowWindow(app, SW_RESTORE);
    }
    // A maximised form comes back maximised: hiding kept its state.
    ShowWindow(main, SW_SHOW);
    ShowOwnedPopups(main, TRUE);
    if (HWND target = ActiveTarget()) {
        SetForegroundWindow(target);
    }
}

bool ApplicationMinimised() {
    return g_minimised;
}

HWND MessageBoxOwner() {
    return g_box_owner;
}

} // namespace forms::win32

namespace forms::backend {

std::unique_ptr<ApplicationImpl> CreateApplication(TApplication& app) {
    return std::make_unique<win32::ApplicationImpl>(app);
}

// The colour scheme's, asked each time: SetSysColors and a change of scheme take effect at once.
std::uint32_t SystemColorRGB(int index) {
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) {
        return ClassicSystemColorRGB(index);
    }
    const COLORREF c = GetSysColor(index);
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
           std::uint32_t(GetBValue(c));
}

// Windows hands a program its command line untouched: no toolkit reads options from it.
std::span<const TToolkitOption> ToolkitOptions() {
    return {};
}

// A GUI program has the standard handles its starter gave it: a file or pipe it was redirected
// to, or none when started from a console as it is; then its C runtime's stdout has no file to
// reopen, so the console gets a stream of its own.
TAnswerStreams AnswerStreams() {
    const auto nowhere = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
    };
    TAnswerStreams streams{stdout, stderr};
    const bool out = nowhere(STD_OUTPUT_HANDLE);
    const bool err = nowhere(STD_ERROR_HANDLE);
    // ERROR_ACCESS_DENIED: attached already (Wine gives a GUI program its starter's console).
    if ((!out && !err) ||
        (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)) {
        return streams;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return streams;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "w");
    if (stream == nullptr) {
        return streams;
    }
    // The process ends after its answer, which closes the stream.
    if (out) {
        streams.out = stream;
    }
    if (err) {
        streams.err = stream;
    }
    return streams;
}

std::string ExecutableTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) {
            return "application";
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) {
        name.resize(dot);
    }
    return win32::Narrow(name);
}

std::span<const std::uint8_t> NativeResource(std::string_view name) {
    const std::wstring w = win32::Widen(name);
    HRSRC info = FindResourceW(nullptr, w.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (info == nullptr) {
        return {};
    }
    HGLOBAL data = LoadResource(nullptr, info);
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(bytes), std::size_t(SizeofResource(nullptr, info))};
}

} // namespace forms::backend
