// The program: bring up the application, create the main window from its description, run.
#include "app/Unit1.h"
#include "forms/application.h"

int main() {
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
