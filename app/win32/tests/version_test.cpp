// The version block of depositor-check.exe as Explorer's file properties read it: the project's
// version, the company and the copyright, found through the translation entry, which names the
// language that every resource of the executable is in.
#include "app/version.h"
#include "app/win32/tests/programs.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include <windows.h>

using namespace wintest;

namespace {

// Overlays the raw bytes of the translation entry, so the order and the 16-bit width of the two
// fields must stay: language first, then code page.
struct Translation {
    WORD language;
    WORD codepage;
};

// SetUp reads the whole version block and its translation entry before each test; a failed ASSERT
// there keeps the test body from running on an empty block.
class VersionBlock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_program.empty());
        exe_ = WindowsPath(g_program);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(exe_.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version block";
        // VerQueryValueW hands out pointers into this buffer rather than copies, so it has to stay
        // unchanged while they are in use.
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(exe_.c_str(), 0, size, block_.data()));
        void* data = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &data, &length));
        // The length is in bytes: one entry is 4, and a second language would make it 8 and fail
        // here.
        ASSERT_EQ(length, sizeof(Translation)) << "one translation entry";
        translation_ = *static_cast<const Translation*>(data);
    }

    // A value of the string table that the translation entry names; empty when there is none.
    std::string Value(const wchar_t* name) const {
        wchar_t key[64];
        // Both numbers are four hex digits, zero-padded: Persian (Iran) 0x0429 with code page 1200
        // (0x04b0) gives \StringFileInfo\042904b0\FileVersion.
        std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation_.language,
                      translation_.codepage, name);
        void* data = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(const_cast<char*>(block_.data()), key, &data, &length) || length == 0) {
            return {};
        }
        return forms::win32::Narrow(static_cast<const wchar_t*>(data));
    }

    std::wstring exe_;
    std::vector<char> block_;
    Translation translation_{};
};

TEST_F(VersionBlock, CarriesTheProjectsVersionCompanyAndLicence) {
    EXPECT_EQ(translation_.language, MAKELANGID(LANG_PERSIAN, SUBLANG_PERSIAN_IRAN));
    EXPECT_EQ(translation_.codepage, 1200) << "UTF-16";
    EXPECT_EQ(Value(L"FileVersion"), DEPOSITOR_CHECK_VERSION);
    EXPECT_EQ(Value(L"ProductVersion"), DEPOSITOR_CHECK_VERSION);
    EXPECT_EQ(Value(L"CompanyName"), "The Depositor Check developers");
    EXPECT_EQ(Value(L"LegalCopyright"),
              "Copyright © 2026 The Depositor Check developers. MIT License.");
    EXPECT_EQ(Value(L"FileDescription"), "رقم کنترلي شناسه واريز کننده");

    void* data = nullptr;
    UINT length = 0;
    // The root key yields the fixed binary part, which belongs to no language and is filled in
    // separately from the strings, so the two could disagree.
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &data, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    char numbers[64];
    // Each DWORD packs two numbers: 1.2.3 is stored as MS 0x00010002 and LS 0x00030000. The low
    // word of LS, the fourth number, is not printed.
    std::snprintf(numbers, sizeof numbers, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, std::string(DEPOSITOR_CHECK_VERSION));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

TEST_F(VersionBlock, NamesTheLanguageOfEveryResource) {
    // Mapped as data only: no code of the executable runs and its imports are not resolved.
    HMODULE module = LoadLibraryExW(exe_.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    struct Resource {
        const wchar_t* type;
        const wchar_t* name;
    };
    for (const Resource& r :
         {Resource{RT_VERSION, MAKEINTRESOURCEW(1)}, Resource{RT_GROUP_ICON, L"MAINICON"},
          Resource{RT_MANIFEST, MAKEINTRESOURCEW(1)}, Resource{RT_RCDATA, L"TFORM1"}}) {
        std::set<WORD> languages;
        // The lambda must capture nothing to convert to the callback pointer, so the set travels
        // through the LONG_PTR argument.
        EnumResourceLanguagesW(
            module, r.type, r.name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
                reinterpret_cast<std::set<WORD>*>(found)->insert(language);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&languages));
        // An integer name is an id stored in the pointer itself and must not be read as a string.
        SCOPED_TRACE(IS_INTRESOURCE(r.name) ? std::to_string(reinterpret_cast<UINT_PTR>(r.name))
                                            : forms::win32::Narrow(r.name));
        // Comparing whole sets fails on a missing resource (empty set) as well as on an extra
        // language.
        EXPECT_EQ(languages, std::set<WORD>{translation_.language});
    }
    FreeLibrary(module);
}

} // namespace
