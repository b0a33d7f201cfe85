// What the Win32 backend shares inside itself. The library's names are none of <windows.h>'s
// macros, so the headers go in any order.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "forms/application.h"
#include "forms/backend.h"
#include "forms/form.h"
#include "forms/graphics.h"
#include "forms/stdctrls.h"

#include <exception>
#include <string>
#include <string_view>
#include <windows.h>

namespace forms::win32 {

std::wstring Widen(std::string_view s);
std::string Narrow(std::wstring_view s);

inline COLORREF ToColorRef(TColor c) {
    const std::uint32_t rgb = ColorToRGB(c);
    return COLORREF(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// A GDI font for a font description, kept for the life of the process, in the face that
// forms::FaceFor chooses for `text`.
HFONT FontFor(const TFont& font, std::string_view text = {});

// Device pixels per logical (96 DPI) pixel: of the monitor a window is on, of the primary
// monitor for null. The process is per-monitor DPI aware (v2); geometry in forms/ is logical.
double ScaleOf(HWND hwnd);
inline int ToDevice(int v, double scale) {
    return int(v * scale + (v < 0 ? -0.5 : 0.5));
}
inline int ToLogical(int v, double scale) {
    const double l = v / scale;
    return int(l + (l < 0 ? -0.5 : 0.5));
}
// Asks the system for per-monitor DPI awareness (v2), where the manifest has not already.
void BecomeDpiAware();

HINSTANCE Instance();
// The program's icon (the MAINICON resource) at the system's size, large or small; null without.
HICON ProgramIcon(bool small);
// Where a control without a parent yet waits: among the message-only windows, which the window
// system neither shows nor gives a window of its own on the display.
inline HWND ParkingWindow() {
    return HWND_MESSAGE;
}

// The application window: hidden behind its zero size, it owns the main form and carries the
// program's task-bar button, labelled with the application title. Minimising the application
// minimises it and hides the main form (and what that owns); restoring shows them again.
HWND ApplicationWindow();
void ShowApplicationWindow(int show);
void MinimiseApplication();
void RestoreApplication();
bool ApplicationMinimised();
// The form that a message box of ours is up over, while one is; null otherwise.
HWND MessageBoxOwner();

// Exceptions caught in window procedures wait here for the loop, which reports them after the
// message's dispatch: none crosses into the system's code.
void KeepException(std::exception_ptr e);
void ReportKeptException();

// The control behind one of our windows, or null.
TControl* ControlOf(HWND hwnd);
HWND WindowOf(const backend::WidgetImpl* impl);
// Paints the parent's client area under `hwnd` into `dc` (given in hwnd's client coordinates):
// our children have no background of their own.
void PaintParentBackground(HWND hwnd, HDC dc);

// Moves the focus along the form's tab chain; true when the key was Tab for one of our forms.
bool HandleTab(const MSG& msg);

extern int g_beeps;

// An entry of a system DLL loaded when first needed (null where it is missing): what most runs
// never use stays out of the start-up.
template <class F> F Entry(const wchar_t* dll, const char* name) {
    HMODULE module = LoadLibraryW(dll);
    return module != nullptr
               ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

} // namespace forms::win32
