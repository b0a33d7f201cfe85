// Which faces draw a text: the library's one rule, given what a backend has of each family.
#include "forms/graphics.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace forms;

namespace {

struct Family {
    bool ownBold = true, persianRegular = true, alone = false;
};

class Facts final : public TFaceFacts {
public:
    explicit Facts(std::map<std::string, Family> families) : families_(std::move(families)) {}
    bool OwnBold(std::string_view f) const override { return Of(f).ownBold; }
    bool PersianRegular(std::string_view f) const override { return Of(f).persianRegular; }
    bool Alone(std::string_view f) const override { return Of(f).alone; }

private:
    Family Of(std::string_view f) const {
        const auto it = families_.find(std::string(f));
        return it != families_.end() ? it->second : Family{};
    }
    std::map<std::string, Family> families_;
};

const std::string kTahoma = "Tahoma", kNoto = "Noto Sans Arabic UI", kDejaVu = "DejaVu Sans";

TEST(FaceFor, BoldTextWhereTheFaceHasNoBoldOfItsOwnComesFromAStandInForItsScript) {
    // The free Tahoma loaded whole, regular only (as the Qt backend has it).
    const Facts loaded(std::map<std::string, Family>{{kTahoma, Family{false, true, true}}});
    struct Case {
        std::string family;
        TFontStyles style;
        std::string text;
        std::vector<std::string> families;
        bool alone;
    };
    for (const Case& c : {
             Case{kTahoma, 0, "سلام", {kTahoma}, true},
             Case{kTahoma, fsBold, "تائيد", {kNoto, kDejaVu}, true},
             Case{kTahoma, fsBold, "۰۱ 23", {kNoto, kDejaVu}, true},
             Case{kTahoma, fsBold, "OK", {kDejaVu}, true},
             Case{kTahoma, fsBold | fsItalic, "", {kNoto, kDejaVu}, true}, // taken for Persian
             Case{kTahoma, fsBold, "رقم A", {kNoto, kDejaVu}, false},      // A is not Noto's
             Case{kTahoma, fsBold, "\xD8", {kNoto, kDejaVu}, false},       // malformed
             Case{"Arial", fsBold, "رقم", {"Arial"}, false},
         }) {
        const TFace face = FaceFor(c.family, c.style, c.text, loaded);
        EXPECT_EQ(face.families, c.families) << c.family << " " << c.text;
        EXPECT_EQ(face.alone, c.alone) << c.family << " " << c.text;
    }
}

// Where the face's regular loses the dots of small Persian letters (the free Tahoma under Wine),
// Persian text comes from the stand-in in both weights; a stand-in without a bold of its own is
// no better, and the face asked for stays.
TEST(FaceFor, PersianTextWhereTheRegularLosesItsDotsComesFromTheStandInInBothWeights) {
    const Facts system(std::map<std::string, Family>{{kTahoma, Family{false, false, false}},
                                                     {kDejaVu, Family{false, true, false}}});
    struct Case {
        TFontStyles style;
        std::string text;
        std::string first;
    };
    for (const Case& c : {Case{0, "سلام", kNoto}, Case{fsBold, "سلام", kNoto}, Case{0, "", kTahoma},
                          Case{0, "OK", kTahoma}, Case{fsBold, "OK", kTahoma}}) {
        EXPECT_EQ(FaceFor(kTahoma, c.style, c.text, system).families.front(), c.first)
            << c.style << " " << c.text;
    }
}

TEST(StandInsFor, TheInterfacesFaceAndTheDialogNamesThatStandForIt) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(StandInsFor("Tahoma"), (V{"Noto Sans Arabic UI", "Noto Sans", "DejaVu Sans"}));
    EXPECT_EQ(StandInsFor("MS Sans Serif"),
              (V{"Tahoma", "Noto Sans Arabic UI", "Noto Sans", "DejaVu Sans"}));
    EXPECT_EQ(StandInsFor("MS Shell Dlg"), StandInsFor("MS Sans Serif"));
    EXPECT_TRUE(StandInsFor("Arial").empty());
}

} // namespace
