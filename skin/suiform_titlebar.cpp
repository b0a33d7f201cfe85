// The title bar: its sections (the stored pictures), its height, and its painting.
#include "skin/suiform.h"

#include <algorithm>

namespace skin {

using forms::TCanvas;
using forms::TRect;

// ---- TsuiTitleBarSection ----

const forms::ClassInfo& TsuiTitleBarSection::StaticClassInfo() {
    // Built once, on the first call. Width goes through its setter, so a negative value set by
    // name is limited as well.
    static const forms::ClassInfo info =
        forms::ClassBuilder<TsuiTitleBarSection>("TsuiTitleBarSection",
                                                 &forms::TCollectionItem::StaticClassInfo())
            .Property("Align", &TsuiTitleBarSection::SetAlign)
            .Property("Width", &TsuiTitleBarSection::SetWidth)
            .Property("AutoSize", &TsuiTitleBarSection::SetAutoSize)
            .Property("Stretch", &TsuiTitleBarSection::SetStretch)
            .Object("Picture", &TsuiTitleBarSection::Picture)
            .Build();
    return info;
}

TsuiTitleBarSection::TsuiTitleBarSection() {
    // Picture hands out a reference, so changes to the picture itself are reported from here.
    picture_.OnChange = [this] { Changed(); };
}

TsuiForm* TsuiTitleBarSection::Panel() const {
    // Null while the section is in no collection of this type; Changed then tells nobody.
    auto* c = dynamic_cast<TsuiTitleBarSections*>(Collection());
    return c != nullptr ? &c->Panel() : nullptr;
}

void TsuiTitleBarSection::Changed() {
    if (TsuiForm* p = Panel()) {
        p->PartChanged();
    }
}

void TsuiTitleBarSection::SetAlign(TsuiTitleBarAlign a) {
    align_ = a;
    Changed();
}
void TsuiTitleBarSection::SetWidth(int w) {
    // A negative width would move the edge of the free room outwards in PaintSections.
    width_ = std::max(w, 0);
    Changed();
}
void TsuiTitleBarSection::SetAutoSize(bool v) {
    auto_size_ = v;
    Changed();
}
void TsuiTitleBarSection::SetStretch(bool v) {
    stretch_ = v;
    Changed();
}

void TsuiTitleBarSections::Changed() {
    panel_.PartChanged();
}

// ---- TsuiForm ----

int TsuiForm::TitleBarHeight() const {
    // The first section that has a picture sets the height for the whole bar; the others are
    // stretched to it. Without any picture the style's height holds.
    if (title_bar_custom_) {
        for (int i = 0; i < sections_.Count(); ++i) {
            const forms::TPicture& pic = sections_[i].Picture();
            if (!pic.Empty()) {
                return pic.Height();
            }
        }
    }
    return StyleOf(style_).titleBarHeight;
}

void TsuiForm::PaintSections(const TRect& bar) {
    TCanvas& canvas = Canvas();
    const auto styleSection = [&](TsuiTitleBarAlign align, const TRect& r) {
        DrawTitleSection(canvas, style_, align, r);
    };
    if (!title_bar_custom_ || sections_.Count() == 0) {
        // On a bar narrower than both ends together, the left end gets half, rounded down, and the
        // right end at most the rest. If each end could take 8 pixels or more, a bar of 15 is
        // split into 7 and 8, with nothing between them.
        const int lw = std::min(kTitleSectionWidth, bar.Width() / 2);
        const int rw = std::min(kTitleSectionWidth, bar.Width() - lw);
        styleSection(TsuiTitleBarAlign::suiLeft, {bar.left, bar.top, bar.left + lw, bar.bottom});
        styleSection(TsuiTitleBarAlign::suiClient,
                     {bar.left + lw, bar.top, bar.right - rw, bar.bottom});
        styleSection(TsuiTitleBarAlign::suiRight, {bar.right - rw, bar.top, bar.right, bar.bottom});
        return;
    }
    const auto widthOf = [](TsuiTitleBarSection& s) {
        // An AutoSize section without a picture still takes its stored width.
        return s.AutoSize() && !s.Picture().Empty() ? s.Picture().Width() : s.Width();
    };
    const auto drawSection = [&](TsuiTitleBarSection& s, const TRect& r) {
        forms::TPicture& pic = s.Picture();
        if (pic.Empty()) {
            styleSection(s.Align(), r);
        } else if (s.Stretch() || s.Align() != TsuiTitleBarAlign::suiClient) {
            canvas.StretchDraw(r, pic);
        } else {
            // The last copy is squeezed into what is left, not cut: a picture 40 wide over 100
            // pixels is drawn at 0, 40 and 80, the last one 20 wide. The step of at least 1 keeps
            // the loop from standing still on a picture of no width.
            for (int x = r.left; x < r.right; x += std::max(pic.Width(), 1)) {
                canvas.StretchDraw({x, r.top, std::min(x + pic.Width(), r.right), r.bottom}, pic);
            }
        }
    };
    // The free room between the sections already placed. The sides are placed first, in two
    // passes, so the client section gets the rest wherever it stands in the collection.
    int left = bar.left, right = bar.right;
    for (int i = 0; i < sections_.Count(); ++i) {
        TsuiTitleBarSection& s = sections_[i];
        if (s.Align() == TsuiTitleBarAlign::suiLeft) {
            // Limited to the free room: once the bar is full, later sections get a width of 0 and
            // left never passes right.
            const int w = std::min(widthOf(s), right - left);
            drawSection(s, {left, bar.top, left + w, bar.bottom});
            left += w;
        }
    }
    // Works inwards from the right end, so the first right section in the collection is the
    // outermost.
    for (int i = 0; i < sections_.Count(); ++i) {
        TsuiTitleBarSection& s = sections_[i];
        if (s.Align() == TsuiTitleBarAlign::suiRight) {
            const int w = std::min(widthOf(s), right - left);
            drawSection(s, {right - w, bar.top, right, bar.bottom});
            right -= w;
        }
    }
    // Only the first client section is drawn, as a second would cover the same room.
    bool client = false;
    for (int i = 0; i < sections_.Count() && !client; ++i) {
        if (sections_[i].Align() == TsuiTitleBarAlign::suiClient) {
            drawSection(sections_[i], {left, bar.top, right, bar.bottom});
            client = true;
        }
    }
    // The middle would otherwise stay unpainted; the style's own background fills it.
    if (!client) {
        styleSection(TsuiTitleBarAlign::suiClient, {left, bar.top, right, bar.bottom});
    }
}

void TsuiForm::PaintTitleBar() {
    TCanvas& canvas = Canvas();
    // A panel lower than its title bar gets only as much of the bar as fits.
    const TRect bar = {0, 0, Width(), std::min(TitleBarHeight(), Height())};
    PaintSections(bar);

    for (int i = 0; i < buttons_.Count(); ++i) {
        TsuiTitleBarButton& b = buttons_[i];
        if (!b.Visible()) {
            continue;
        }
        const TRect r = ButtonRect(i);
        const TsuiButtonState state = ButtonState(i);
        const forms::TPicture& pic = b.Picture(state);
        // A custom picture is drawn at its own size from the button's corner. The choice is made
        // for each button, so one without pictures keeps the look of its style in a custom bar.
        if (title_bar_custom_ && !pic.Empty()) {
            canvas.Draw(r.left, r.top, pic);
        } else {
            DrawTitleButton(canvas, b.UIStyle(), b.ButtonType(), state, r,
                            b.ButtonType() == TsuiTitleBarButtonType::suiMax && Maximized(),
                            b.Transparent());
        }
    }

    if (text_.empty()) {
        return;
    }
    const TRect cr = CaptionRect();
    if (cr.Width() <= 0) {
        return;
    }
    // The font has to be set before the text is measured, or the extent would be that of another
    // font.
    canvas.Font.Assign(Font());
    canvas.Brush.Style = forms::TBrushStyle::bsClear;
    const forms::TSize extent = canvas.TextExtent(text_);
    // Exactly as wide as the text, the caption starts after the control box whichever way it
    // reads; only a caption too long for the bar is cut.
    TRect r = cr;
    // In a room of 100, a text 60 wide gets a rectangle of 62. One that does not fit with its 2
    // extra pixels keeps the whole room and ends in an ellipsis if it must.
    if (extent.cx + 2 < cr.Width()) {
        r.right = r.left + extent.cx + 2;
    }
    const forms::TTextFlags flags = forms::tfSingleLine | forms::tfVCenter | forms::tfEndEllipsis;
    // The shadow goes first, one pixel right and down, and the caption over it. Both use the same
    // size and flags, so they are shortened at the same place.
    canvas.Font.SetColor(StyleOf(style_).captionShadow);
    canvas.TextRect({r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, text_, flags);
    canvas.Font.SetColor(Font().Color());
    canvas.TextRect(r, text_, flags);
}

} // namespace skin
