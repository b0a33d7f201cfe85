// The program: bring up the application, create the main window from its description, run.
#include "app/Unit1.h"
#include "app/version.h"
#include "forms/application.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before the application starts: it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("depositor-check " DEPOSITOR_CHECK_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    forms::Application->WindowMenuCaptions = {"بازگرداني", "کوچک کردن", "بزرگ کردن", "بستن",
                                              "منوي پنجره"};
    forms::Application->SetDesktopName(DC_APP_ID);
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
