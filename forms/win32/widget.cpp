// The implementation base of every native window, the window classes, and the control behind a
// window.
#include "forms/win32/widget.h"

#include <exception>
#include <unordered_map>
#include <utility>

namespace forms::win32 {

namespace {

// Looked up for nearly every message: a table of the process's own rather than a window property,
// which under Wine is a round trip to its server each time. Windows are used by the one thread
// that runs the loop.
std::unordered_map<HWND, WindowAccess*>& Windows() {
    static std::unordered_map<HWND, WindowAccess*> windows;
    return windows;
}

std::exception_ptr& Kept() {
    static std::exception_ptr kept;
    return kept;
}

} // namespace

// The first exception wins: later ones are dropped until it has been reported.
void KeepException(std::exception_ptr e) {
    if (!Kept()) {
        Kept() = std::move(e);
    }
}

void ReportKeptException() {
    // The slot is emptied before the exception is thrown again, so one kept during the report
    // finds it free.
    if (std::exception_ptr e = std::exchange(Kept(), nullptr)) {
        backend::Dispatch::Guard([&] { std::rethrow_exception(e); });
    }
}

WindowAccess* AccessOf(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    // Looked up with find, since operator[] would add an entry for every foreign window asked
    // about.
    const auto found = Windows().find(hwnd);
    return found != Windows().end() ? found->second : nullptr;
}

// The table does not own `access`: the entry must leave before the object dies, as the destructor
// of Win32Widget sees to.
void EnterWindow(HWND hwnd, WindowAccess* access) {
    Windows()[hwnd] = access;
}

void LeaveWindow(HWND hwnd) {
    // May come twice for one window, from the destructor and from WM_NCDESTROY; erasing a missing
    // entry does nothing.
    Windows().erase(hwnd);
}

// A key that is down has the high bit set, which makes the value negative. GetKeyState gives the
// state as of the message being handled, not of the keyboard at this moment.
TShiftState KeyShift() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        s |= ssShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        s |= ssAlt;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        s |= ssCtrl;
    }
    return s;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

HICON ProgramIcon(bool small) {
    // Loaded once for the application window's class and the forms' class.
    static const auto load = [](int size) {
        // Null when the program has no such icon; MainIcon then falls back to the system's.
        return static_cast<HICON>(
            LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    static const HICON large = load(GetSystemMetrics(SM_CXICON));
    static const HICON little = load(GetSystemMetrics(SM_CXSMICON));
    return small ? little : large;
}

namespace {

HICON MainIcon(bool small) {
    HICON icon = ProgramIcon(small);
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

void RegisterClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Guarded<ControlMessage>;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlClass;
    RegisterClassExW(&wc);
    // The same structure is used again: what is not set anew, such as the style and cursor, is
    // shared, and only forms get icons.
    wc.lpszClassName = kFormClass;
    wc.lpfnWndProc = Guarded<FormMessage>;
    wc.hIcon = MainIcon(false);
    wc.hIconSm = MainIcon(true);
    RegisterClassExW(&wc);
}

// A child window needs a parent from the start, so it is created under the parking window, without
// size and hidden, until SetParent moves it.
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle) {
    RegisterClasses();
    return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           ParkingWindow(), nullptr, Instance(), nullptr);
}

void PlaceTree(HWND hwnd) {
    if (WindowAccess* a = AccessOf(hwnd)) {
        a->PlaceNow();
    }
    // The enumeration reaches descendants at every depth, so no recursion is needed; windows
    // without an entry are passed over.
    EnumChildWindows(
        hwnd,
        [](HWND child, LPARAM) -> BOOL {
            if (WindowAccess* a = AccessOf(child)) {
                a->PlaceNow();
            }
            return TRUE;
        },
        0);
}

bool HasNonClientArea(HWND hwnd) {
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // Both rectangles must be in screen coordinates to compare. A window at 100,100 to 300,200
    // with a one pixel border has its client area at 101,101 to 299,199, so they differ.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return EqualRect(&window, &client) == FALSE;
}

TControl* ControlOf(HWND hwnd) {
    WindowAccess* a = AccessOf(hwnd);
    return a != nullptr ? &a->Control() : nullptr;
}

// Null for a null `impl` as well as for one without a window; Win32Widget::SetParent takes that as
// having no parent.
HWND WindowOf(const backend::WidgetImpl* impl) {
    auto* a = dynamic_cast<const WindowAccess*>(impl);
    return a != nullptr ? a->Hwnd() : nullptr;
}

namespace {

// Looked up at run time, so the program still starts where user32 lacks the function; callers must
// handle null.
template <class F> F User32(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
    using Fn = UINT(WINAPI*)();
    static const Fn get = User32<Fn>("GetDpiForSystem");
    if (get != nullptr) {
        return get();
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return UINT(dpi);
}

} // namespace

// 144 dots per inch give 1.5. Without a window, or without the function, the system's value is
// used; a reported 0 gives 1.0.
double ScaleOf(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    static const Fn get = User32<Fn>("GetDpiForWindow");
    const UINT dpi = get != nullptr && hwnd != nullptr ? get(hwnd) : SystemDpi();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void BecomeDpiAware() {
    using Fn = BOOL(WINAPI*)(HANDLE);
    if (const Fn set = User32<Fn>("SetProcessDpiAwarenessContext")) {
        set(reinterpret_cast<HANDLE>(-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }
}

void PaintParentBackground(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr || AccessOf(parent) == nullptr) {
        return;
    }
    POINT o{0, 0};
    MapWindowPoints(hwnd, parent, &o, 1);
    POINT old{};
    // Moves the origin so that the parent paints in its own coordinates: for a child at 20,30 it
    // shifts by -20,-30, and the parent's point 20,30 lands on the child's 0,0. The old origin is
    // restored for the child's own painting.
    OffsetViewportOrgEx(dc, -o.x, -o.y, &old);
    SendMessageW(parent, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

} // namespace forms::win32
