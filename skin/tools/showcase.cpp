// Renders the skin components in every style to PNG files, for looking at the styles:
//   window-<style>.png        a framed window with label, edit and skinned button
//   window-<style>-max.png    the same window maximised (restore glyph, stretched title bar)
//   titlebuttons-<style>.png  the title-bar buttons (and the restore look) in their three states
//   buttons-<style>.png       the push button: normal, mouse over, pressed, focused, disabled
//   dialog-<style>.png        the message window as the result dialog shows it
//   dialog-<style>-icon.png   a message window with an icon and three buttons
//   dialog-<style>-icon2.png  the other icons
//
// Usage: skin_showcase OUTDIR   (QT_QPA_PLATFORM=offscreen where there is no display)
#include "forms/application.h"
#include "forms/stdctrls.h"
#include "skin/skin.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace {

using forms::TComponent;
using forms::TForm;
using skin::TsuiButtonState;
using skin::TsuiTitleBarButtonType;
using skin::TsuiUIStyle;

// Set once by main from its only argument, before any drawing starts. The drawing functions pass
// bare names, and Save alone joins them to this directory.
std::string g_dir;

// Throws when the file can't be written, so callers have no result to check. The path is printed
// only after the write succeeded, which makes standard output a list of finished files.
void Save(const forms::TBitmap& bitmap, const std::string& name) {
    const std::string path = g_dir + "/" + name + ".png";
    if (!bitmap.SaveToFile(path)) {
        throw std::runtime_error("cannot write " + path);
    }
    std::printf("%s\n", path.c_str());
}

// Lets a window manager place, activate and repaint the windows before they are rendered.
void Settle() {
    // Twenty passes with a 10 ms pause take at least 200 ms. One pass would handle only the events
    // already queued; the pauses give later ones, such as those from a window manager, time to
    // arrive.
    for (int i = 0; i < 20; ++i) {
        forms::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SetFont(forms::TFont& f, const char* name, int height, forms::TColor color,
             forms::TFontStyles style, forms::TFontCharset charset) {
    f.SetName(name);
    f.SetHeight(height);
    f.SetColor(color);
    f.SetStyle(style);
    f.SetCharset(charset);
}

// The form has no owner, so the unique_ptr deletes it. The other components are created with the
// form as owner and are held here only as plain pointers, so don't delete them separately.
void Window(TsuiUIStyle style, const std::string& name) {
    std::unique_ptr<TForm> form(TComponent::Create<TForm>(nullptr));
    auto* panel = TComponent::Create<skin::TsuiForm>(form.get());
    panel->SetParent(form.get());
    panel->SetUIStyle(style);
    panel->SetCaption("رقم کنترلي شناسه واريز کننده");
    panel->SetBounds(1, 0, 336, 207);

    // Owner and parent differ from here on: the form is the owner, but the parent is the skinned
    // panel, so the controls appear inside the panel's frame.
    auto* label = TComponent::Create<forms::TLabel>(form.get());
    label->SetParent(panel);
    SetFont(label->Font(), "Tahoma", -13, forms::clWindowText, 0, forms::charset::Arabic);
    label->SetCaption("شناسه واريز کننده");
    label->SetBounds(201, 65, 101, 16);
    auto* edit = TComponent::Create<forms::TEdit>(form.get());
    edit->SetParent(panel);
    SetFont(edit->Font(), "Tahoma", -13, forms::clWindowText, 0, forms::charset::Arabic);
    edit->SetBounds(64, 64, 121, 24);
    edit->SetText("12345");
    auto* button = TComponent::Create<skin::TsuiButton>(form.get());
    button->SetParent(panel);
    SetFont(button->Font(), "Tahoma", -11, forms::clWindowText, 0, forms::charset::Arabic);
    button->SetUIStyle(style);
    button->SetCaption("رقم کنترلي");
    button->SetBounds(120, 128, 80, 27);
    button->SetTabOrder(2);

    form->SetPosition(forms::TPosition::poScreenCenter);
    form->Show();
    // The window has to be shown and its events handled before the focus moves to the button. The
    // second Settle lets the focus change be painted before Render takes the picture.
    Settle();
    button->SetFocus();
    Settle();
    Save(*form->Render(), name);

    // The same form is reused, so both pictures hold the same content and differ only in window
    // state. Each state change needs its own Settle before the next step relies on it.
    form->SetWindowState(forms::TWindowState::wsMaximized);
    Settle();
    Save(*form->Render(), name + "-max");
    form->SetWindowState(forms::TWindowState::wsNormal);
    Settle();
    form->Close();
}

void TitleButtons(TsuiUIStyle style, const std::string& name) {
    // The 6 extra pixels in each row are the gap between one strip and the next. Five cells of 30
    // plus a margin of 5 on both sides make the bitmap 160 wide.
    const int cell = 30, row = skin::StyleOf(style).titleBarHeight + 6;
    forms::TBitmap bitmap(5 * cell + 10, 3 * row + 6);
    forms::TCanvas& c = bitmap.Canvas();
    c.Brush.Color = skin::StyleOf(style).color;
    c.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    // suiMax is listed twice on purpose: the entry at index 3 is drawn with the last argument of
    // DrawTitleButton true, which gives the restore look. Reordering this list means changing the
    // k == 3 test, and a new entry also changes the 5 in the bitmap width and in the loop.
    const TsuiTitleBarButtonType kinds[] = {
        TsuiTitleBarButtonType::suiControlBox, TsuiTitleBarButtonType::suiMin,
        TsuiTitleBarButtonType::suiMax, TsuiTitleBarButtonType::suiMax,
        TsuiTitleBarButtonType::suiClose};
    // The row number is cast straight to TsuiButtonState, so the order of the rows follows the
    // numeric values 0, 1 and 2 of that enumeration.
    for (int s = 0; s < 3; ++s) {
        const int top = 3 + s * row;
        const int h = skin::StyleOf(style).titleBarHeight;
        // The strip goes down before its buttons, because it would paint over them if drawn later.
        skin::DrawTitleSection(c, style, skin::TsuiTitleBarAlign::suiClient,
                               {5, top, bitmap.Width() - 5, top + h});
        for (int k = 0; k < 5; ++k) {
            const forms::TSize size = skin::TitleButtonSize(style, kinds[k]);
            // Centres the button in its cell. For a button 20 wide in cell 1 this gives 5 + 30 +
            // (30 - 20) / 2 = 40.
            const int x = 5 + k * cell + (cell - size.cx) / 2;
            skin::DrawTitleButton(c, style, kinds[k], static_cast<TsuiButtonState>(s),
                                  forms::TRect::FromSize(x, top + 2, size.cx, size.cy), k == 3);
        }
    }
    Save(bitmap, name);
}

void PushButtons(TsuiUIStyle style, const std::string& name) {
    const int w = 88, h = 27, gap = 10;
    // Gives 5 * 98 + 10 = 500 by 47 pixels. The buttons start at x = 10, 108, 206, 304 and 402,
    // and the last one ends at 490, which leaves the same gap of 10 on the right.
    forms::TBitmap bitmap(5 * (w + gap) + gap, h + 2 * gap);
    forms::TCanvas& c = bitmap.Canvas();
    const forms::TColor back = skin::StyleOf(style).color;
    c.Brush.Color = back;
    c.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    const char* captions[] = {"رقم کنترلي", "Mouse over", "Pressed", "Focused", "Disabled"};
    for (int i = 0; i < 5; ++i) {
        const forms::TRect r = forms::TRect::FromSize(gap + i * (w + gap), gap, w, h);
        // Only indexes 1 and 2 have a button state of their own. Focused and disabled use Normal:
        // the disabled one differs by the i != 4 flag and its text colour, the focused one by the
        // rectangle drawn after the text.
        const TsuiButtonState state = i == 1   ? TsuiButtonState::MouseOn
                                      : i == 2 ? TsuiButtonState::MouseDown
                                               : TsuiButtonState::Normal;
        skin::DrawButtonFace(c, style, state, i != 4, r, back, false);
        SetFont(c.Font, "Tahoma", -11,
                i == 4 ? skin::StyleOf(style).buttonDisabledText : forms::clWindowText, 0,
                forms::charset::Arabic);
        // A clear brush keeps the text output from filling the face just drawn. It is set back to
        // solid at the end of each pass, so the next button starts with the same brush style as
        // the first.
        c.Brush.Style = forms::TBrushStyle::bsClear;
        // The pressed caption moves one pixel right and down, with the whole text rectangle
        // shifted so that its size stays the same.
        const int shift = i == 2 ? 1 : 0;
        c.TextRect({r.left + shift, r.top + shift, r.right + shift, r.bottom + shift}, captions[i],
                   forms::tfCenter | forms::tfVCenter | forms::tfSingleLine);
        if (i == 3) {
            // Negative amounts shrink the rectangle: the focused button spans 304 to 392, so its
            // focus mark spans 306 to 390.
            c.DrawFocusRect(r.Inflated(-2, -2));
        }
        c.Brush.Style = forms::TBrushStyle::bsSolid;
    }
    Save(bitmap, name);
}

// ShowModal doesn't return until the dialog is closed, so the picture must be taken from inside.
// OnBuilt hands over the window, the replaced OnShow renders it, and the modal result then ends
// the wait.
void Dialog(skin::TsuiMessageDialog& dialog, const std::string& name) {
    dialog.OnBuilt = [name](TForm& window) {
        // Copied before OnShow is replaced, so that the window's own handler, if it has one, still
        // runs first and the picture includes its effect.
        const forms::TNotifyEvent shown = window.OnShow;
        window.OnShow = [&window, shown, name](forms::TObject* sender) {
            if (shown) {
                shown(sender);
            }
            Settle();
            Save(*window.Render(), name);
            // Stands in for a button click; without it the run would wait here for a user.
            window.SetModalResult(forms::mrOk);
        };
    };
    dialog.ShowModal();
}

// Each call to Dialog returns only when its window is closed, so the three dialogs appear one
// after another.
void Dialogs(TsuiUIStyle style, const std::string& name) {
    skin::TsuiMessageDialog result(nullptr);
    result.SetUIStyle(style);
    result.SetText("01");
    result.SetCaption("رقم کنترلي");
    SetFont(result.Font(), "Tahoma", -16, forms::clRed, forms::fsBold, forms::charset::Arabic);
    result.SetButtonCaption(1, "تائيد");
    Dialog(result, name);

    skin::TsuiMessageDialog question(nullptr);
    question.SetUIStyle(style);
    question.SetText("The identifier has changed.\nCompute its check number again?");
    question.SetCaption("Check number");
    // The icons are shared out between the styles: DeepBlue shows information here and stop in the
    // last dialog, the other style warning and help. Both runs together cover four icons.
    question.SetIconType(style == TsuiUIStyle::DeepBlue ? skin::TsuiIconType::suiInformation
                                                        : skin::TsuiIconType::suiWarning);
    question.SetButtonCount(3);
    question.SetButtonCaption(1, "Yes");
    question.SetButtonCaption(2, "No");
    question.SetButtonCaption(3, "Cancel");
    Dialog(question, name + "-icon");

    skin::TsuiMessageDialog failure(nullptr);
    failure.SetUIStyle(style);
    failure.SetText(style == TsuiUIStyle::DeepBlue ? "'-' is not a valid integer value."
                                                   : "Show the check number of every row?");
    failure.SetCaption("Check number");
    failure.SetIconType(style == TsuiUIStyle::DeepBlue ? skin::TsuiIconType::suiStop
                                                       : skin::TsuiIconType::suiHelp);
    failure.SetButtonCount(style == TsuiUIStyle::DeepBlue ? 1 : 2);
    failure.SetButtonCaption(2, "No");
    failure.SetButtonCaption(1, style == TsuiUIStyle::DeepBlue ? "OK" : "Yes");
    Dialog(failure, name + "-icon2");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin_showcase OUTDIR\n");
        return 2;
    }
    g_dir = argv[1];
    try {
        forms::Application->Initialize();
        // The file names take their ending from the style's own name, so pictures of the two
        // styles stay apart as long as those names differ.
        for (TsuiUIStyle style : {TsuiUIStyle::DeepBlue, TsuiUIStyle::Protein}) {
            const std::string s(skin::StyleOf(style).name);
            Window(style, "window-" + s);
            TitleButtons(style, "titlebuttons-" + s);
            PushButtons(style, "buttons-" + s);
            Dialogs(style, "dialog-" + s);
        }
        forms::Application->Finalize();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skin_showcase: %s\n", e.what());
        return 1;
    }
    return 0;
}
