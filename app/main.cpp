// The program: read the command line, bring up the application, create the main window from its
// description, run.
#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/version.h"
#include "forms/application.h"

int main(int argc, char** argv) {
    // Answered before the application starts: none of it needs a display.
    const app::CommandLine line = app::ParseCommandLine(argc, argv);
    if (const int code = app::AnswerCommandLine(line, "depositor-check", DEPOSITOR_CHECK_VERSION);
        code >= 0) {
        return code;
    }
    forms::Application->SetToolkitArguments(line.toolkit);
    forms::Application->WindowMenuCaptions = {.Restore = "بازگرداني",
                                              .Move = "انتقال",
                                              .Size = "اندازه",
                                              .Minimize = "کوچک کردن",
                                              .Maximize = "بزرگ کردن",
                                              .Close = "بستن",
                                              .Menu = "منوي پنجره"};
    forms::Application->SetDesktopName(DC_APP_ID);
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
