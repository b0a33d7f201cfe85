// The main window under the platform's colour scheme: the field in the scheme's colours, as a
// native field is, and every text readable, measured on a picture of the window.
#include "app/qt/tests/shown_main_window.h"
#include "forms/qt/testing.h"
#include "forms/types.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace forms;

namespace {

std::uint32_t Rgb(QRgb c) {
    return (std::uint32_t(qRed(c)) << 16) | (std::uint32_t(qGreen(c)) << 8) | qBlue(c);
}
double Luminance(std::uint32_t rgb) {
    return ContrastRatio(rgb, 0x000000) / 21.0; // only to tell dark from light
}

// A text's background (its most common colour) and how far its ink stands out from it (the
// pixel of the most contrast: the core of a stroke, not its smoothed edge).
struct Ink {
    std::uint32_t background = 0;
    double contrast = 1;
};
Ink InkIn(const QImage& picture, const QRect& area) {
    std::map<std::uint32_t, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++count[Rgb(picture.pixel(x, y))];
        }
    }
    Ink ink;
    int most = 0;
    for (const auto& [colour, n] : count) {
        if (n > most) {
            most = n;
            ink.background = colour;
        }
    }
    for (const auto& [colour, n] : count) {
        ink.contrast = std::max(ink.contrast, ContrastRatio(colour, ink.background));
    }
    return ink;
}

class ColourScheme : public ShownMainWindow {
protected:
    void TearDown() override {
        UseScheme(before_);
        ShownMainWindow::TearDown();
    }
    // A new scheme, as the platform gives it: the toolkit tells every widget, as it does while
    // its loop runs (the tests run none).
    static void UseScheme(const QPalette& scheme) {
        QApplication::setPalette(scheme);
        QEvent changed(QEvent::ApplicationPaletteChange);
        for (QWidget* w : QApplication::allWidgets()) {
            QApplication::sendEvent(w, &changed);
        }
    }
    // The window as it is drawn now, and where a control is in it.
    QImage Picture() const { return qt::WidgetOf(*form)->grab().toImage(); }
    QRect Where(const TControl& c) const {
        QWidget* w = qt::WidgetOf(c);
        return QRect(w->mapTo(qt::WidgetOf(*form), QPoint(0, 0)), w->size());
    }
    void Save(const QImage& picture, const char* name) const {
        // To look at: FORMS_TEST_PICTURES=<folder>.
        if (const char* dir = std::getenv("FORMS_TEST_PICTURES")) {
            picture.save(QString(dir) + "/" + name + ".png");
        }
    }
    const QPalette before_ = QApplication::palette();
};

QPalette DarkScheme() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(235, 235, 235);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Highlight, QColor(38, 79, 120));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

TEST_F(ColourScheme, TheFieldFollowsADarkSchemeAndEveryTextStaysReadable) {
    qt::TypeText(edit, U"4812");
    const QImage light = Picture();
    Save(light, "light-scheme");
    UseScheme(DarkScheme());
    EXPECT_TRUE(qt::WaitFor(
        [&] {
            return Luminance(
                       InkIn(Picture(), Where(*form->Edit1).adjusted(3, 3, -3, -3)).background) <
                   0.2;
        },
        3000))
        << "the field did not turn dark";
    const QImage dark = Picture();
    Save(dark, "dark-scheme");

    const Ink field = InkIn(dark, Where(*form->Edit1).adjusted(3, 3, -3, -3));
    EXPECT_LT(Luminance(field.background), 0.2) << "the field is dark";
    EXPECT_GE(field.contrast, kReadableContrast) << "the field's light text";
    const struct {
        const char* name;
        const TControl& control;
    } texts[] = {{"label", *form->Label1}, {"button", *form->suiButton1}};
    for (const auto& t : texts) {
        const Ink ink = InkIn(dark, Where(t.control).adjusted(2, 2, -2, -2));
        EXPECT_GE(ink.contrast, kReadableContrast) << t.name;
    }

    // Back to the light scheme, back to the window as it was.
    UseScheme(before_);
    EXPECT_TRUE(qt::WaitFor([&] { return Picture() == light; }));
}

} // namespace
