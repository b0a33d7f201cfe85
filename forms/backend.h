// The seam between the component library and a window system: the one page a new backend's
// author reads. A backend is a folder forms/<name>/ with its own CMakeLists.txt (chosen by
// FORMS_BACKEND in the top CMakeLists.txt); it implements the interfaces below, supplies the
// factories at the end, and calls back into components only through Dispatch. No window-system
// type appears here.
//
// What the library decides, a backend does not decide again: a paragraph's direction comes with
// every text to draw (forms/text.h), the window menu's entries and the report's text come made.
// A backend keeps the contracts of a platform's own windows (ownership, focus, start-up failure;
// see its tests). Operations marked "may be left undone" have a documented do-nothing answer.
#pragma once

#include "forms/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace forms {
class TApplication;
class TCanvas;
class TControl;
class TWinControl;
class TCustomControl;
class TLabel;
class TEdit;
class TForm;
class TFont;
struct TPen;
struct TBrush;
enum class TAccessibleEvent;
using TTextFlags = unsigned;   // graphics.h
using TMsgBoxFlags = unsigned; // application.h
} // namespace forms

namespace forms::backend {

class ImageImpl {
public:
    virtual ~ImageImpl() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class CanvasImpl {
public:
    virtual ~CanvasImpl() = default;
    virtual void FillRect(const TRect& r, TColor c) = 0;
    virtual void Rectangle(const TRect& r, const TPen& pen, const TBrush& brush) = 0;
    virtual void RoundRect(const TRect& r, int rx, int ry, const TPen& pen,
                           const TBrush& brush) = 0;
    virtual void Ellipse(const TRect& r, const TPen& pen, const TBrush& brush) = 0;
    virtual void Line(TPoint from, TPoint to, const TPen& pen) = 0;
    virtual void Polygon(const std::vector<TPoint>& pts, const TPen& pen, const TBrush& brush) = 0;
    virtual void Polyline(const std::vector<TPoint>& pts, const TPen& pen) = 0;
    virtual void Gradient(const TRect& r, TColor from, TColor to, bool vertical) = 0;
    virtual void Blend(const TRect& r, TColor c, int alpha) = 0; // alpha 1..255
    // The line as laid out in the direction given.
    virtual TSize TextExtent(const std::string& text, const TFont& font, bool rightToLeft) = 0;
    // Right to left where flags have tfRtlReading, left to right otherwise: never a guess.
    virtual void Text(const TRect& r, const std::string& text, const TFont& font, TTextFlags flags,
                      const TBrush& brush) = 0;
    virtual void FocusRect(const TRect& r) = 0;
    virtual void Image(const TRect& target, const ImageImpl& image) = 0;
    virtual void Clip(const TRect& r) = 0;
    virtual void Antialias(bool on) = 0; // may be left undone: shapes then stay aliased
    virtual std::uint32_t Pixel(int x, int y) const = 0; // only on an image's canvas; 0 elsewhere
    // Device pixels per logical pixel of what the canvas paints on (1.5 on a 144 DPI screen).
    virtual double Scale() const { return 1.0; }
    // While on, coordinates are the device's pixels, from the same origin. May be left undone by
    // a backend whose Scale is always 1.
    virtual void DevicePixels(bool on) { (void)on; }
};

// The native counterpart of a control.
class WidgetImpl {
public:
    virtual ~WidgetImpl() = default;
    virtual void SetParent(WidgetImpl* parent) = 0;
    virtual void SetBounds(const TRect& r) = 0; // in the parent's coordinates
    virtual void SetVisible(bool v) = 0;
    virtual void SetEnabled(bool v) = 0;
    virtual void SetColor(TColor c) = 0;
    virtual void SetFont(const TFont& f) = 0;
    virtual void SetCursor(TCursor c) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetHint(const std::string& hint) = 0;
    // Empty: the system's own. May be left undone where the platform reads the control's text.
    virtual void SetAccessibleName(const std::string& name) = 0;
    // The control (part < 0) or one of its accessible parts changed: the backend tells the
    // platform's screen-reader interface, which reads the control again through its getters.
    virtual void AccessibleChanged(TAccessibleEvent event, int part) = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    virtual void SetTabStop(bool v) = 0;
    // Places `next` right after this one in the focus chain.
    virtual void SetTabOrderAfter(WidgetImpl& next) = 0;
    virtual void Invalidate() = 0;
    virtual TPoint ClientToScreen(TPoint p) const = 0;
    virtual TPoint ScreenToClient(TPoint p) const = 0;
    virtual void RenderTo(TCanvas& canvas) const = 0;
    virtual bool Showing() const = 0;
};

class LabelImpl : public virtual WidgetImpl {
public:
    virtual TSize TextSize() const = 0;
    virtual void SetAlignment(TAlignment a) = 0;
    virtual void SetTransparent(bool t) = 0;
    // The control the label names for assistive technology; null: none.
    virtual void SetFocusControl(WidgetImpl* control) = 0;
};

class EditImpl : public virtual WidgetImpl {
public:
    virtual void SetMaxLength(int n) = 0; // 0: no limit
    virtual void SetReadOnly(bool v) = 0;
    virtual void SelectAll() = 0;
};

class CustomImpl : public virtual WidgetImpl {
public:
    virtual void SetCapture(bool on) = 0;
};

struct WindowMenuItem {
    std::string caption;
    bool enabled = true;
    std::function<void()> action;
};

class FormImpl : public virtual WidgetImpl {
public:
    virtual void SetFrameless(bool frameless) = 0;
    virtual void SetMinMaxSize(TSize min, TSize max) = 0; // 0: no limit
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Runs a nested loop, the window modal for the application, until EndModal.
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState s) = 0;
    // The window system moves or resizes the window with the pointer. May be left undone:
    // false, and the skin moves and resizes the window itself.
    virtual bool StartSystemMove() = 0;
    virtual bool StartSystemResize(unsigned edges) = 0; // TWindowEdge flags
    // The window menu, owned by the form. A platform that has a window menu of its own shows that
    // one instead of the items (which then only say what the menu holds).
    virtual void ShowMenu(TPoint screenPos, const std::vector<WindowMenuItem>& items,
                          bool rightToLeft) = 0;
    virtual bool Active() const = 0;
    virtual void Raise() = 0;
    virtual TRect FrameBounds() const = 0;
    // Moves (or, with `size`, sizes) the window by the keyboard, as a window menu's Move and Size
    // do: the arrow keys, by a step each, Enter keeps, Escape puts it back. Returns at once, the
    // keys come through the loop. May be left undone: false.
    virtual bool StartKeyboardPlacement(bool size) {
        (void)size;
        return false;
    }
};

class ApplicationImpl {
public:
    virtual ~ApplicationImpl() = default;
    // Runs the loop until Quit, or until the session ends.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    virtual void ProcessMessages() = 0;
    // Modal for the application; the text reads right to left or left to right as told.
    virtual TModalResult ShowMessageBox(const std::string& text, const std::string& caption,
                                        TMsgBoxFlags flags, bool rightToLeft) = 0;
    virtual void Beep() = 0;
    // Puts the text on the clipboard, where the desktop's other programs paste it from.
    virtual void SetClipboardText(const std::string& text) = 0;
    // May be left undone where the platform takes them from the executable (Windows' resources).
    virtual void SetTitle(const std::string& title) = 0;
    // May be left undone where the platform has no such name (Windows).
    virtual void SetDesktopName(const std::string& name) = 0;
    virtual void SetIcon(std::span<const std::uint8_t> image) = 0; // PNG
    virtual TRect ScreenBounds() const = 0;
    virtual TRect WorkArea() const = 0;
    virtual bool HasDisplay() const = 0;
};

// Factories, one per kind, supplied by the backend linked into the program.
std::unique_ptr<ApplicationImpl> CreateApplication(TApplication& app);
std::unique_ptr<LabelImpl> CreateLabel(TLabel& label);
std::unique_ptr<EditImpl> CreateEdit(TEdit& edit);
std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control);
std::unique_ptr<FormImpl> CreateForm(TForm& form);
std::unique_ptr<ImageImpl> DecodeImage(std::span<const std::uint8_t> bytes); // null: cannot decode
std::unique_ptr<ImageImpl> CreateImage(int width, int height);
std::unique_ptr<CanvasImpl> CreateImageCanvas(ImageImpl& image);
bool SavePng(const ImageImpl& image, std::vector<std::uint8_t>& out);
// The part of a pasted text that a single-line edit keeps, as the platforms' own single-line
// edits do: up to the first line break (LF or CR), without it. Tabs and all else stay.
std::u16string_view FirstLine(std::u16string_view pasted);
// A system colour (clWindow's index 5, ...) as the platform has it now, 0x00RRGGBB: its colour
// scheme, dark or high-contrast too; the classic palette where it has none (ClassicSystemColorRGB).
std::uint32_t SystemColorRGB(int index);
// The toolkit's own command-line options (forms::ToolkitOptions); empty where it reads none.
std::span<const TToolkitOption> ToolkitOptions();
// forms::AnswerStreams: stdout and stderr, or for one that goes nowhere, the console of the
// process that started this one. stdout and stderr where a program always has its streams.
TAnswerStreams AnswerStreams();
// The executable's file name without its extension, or "application" when it cannot be told.
std::string ExecutableTitle();
// A resource the platform keeps in the executable itself (Windows' RCDATA), looked up when none
// was registered under that name; empty when there is none (always, where resources are only
// registered: forms_backend_add_resource in CMake says how they get into the executable).
std::span<const std::uint8_t> NativeResource(std::string_view name);

// How a backend reaches into components. Every call from the window system into handlers goes
// through here, and none lets an exception through: it goes to Application->HandleException.
struct Dispatch {
    static void Paint(TCustomControl& c, TCanvas& canvas);
    static void MouseDown(TControl& c, TMouseButton b, TShiftState s, int x, int y);
    static void MouseMove(TControl& c, TShiftState s, int x, int y);
    static void MouseUp(TControl& c, TMouseButton b, TShiftState s, int x, int y);
    static void DblClick(TControl& c);
    static void MouseEnter(TControl& c);
    static void MouseLeave(TControl& c);
    // Returns the key to act on: 0 drops it.
    static char32_t KeyPress(TWinControl& c, char32_t key);
    static void KeyDown(TWinControl& c, int key, TShiftState s);
    static void KeyUp(TWinControl& c, int key, TShiftState s);
    static void Enter(TWinControl& c);
    static void Exit(TWinControl& c);
    static void TextEdited(TControl& c);
    static void Moved(TControl& c, const TRect& bounds);
    static void CloseRequested(TForm& f);
    static void WindowStateChanged(TForm& f);
    // A screen reader's default action on the control (part < 0) or on one of its parts.
    // Backends call it from their event loop, after the screen reader's call has returned.
    static void AccessiblePress(TControl& c, int part);
    static void Guard(const std::function<void()>& f);
};

} // namespace forms::backend
