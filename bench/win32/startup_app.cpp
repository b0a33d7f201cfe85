// The program's own start-up (app/main.cpp) under Windows, ended when its windows are painted.
#include "app/Unit1.h"
#include "bench/win32/first_paint.h"
#include "forms/application.h"

int main() {
    bench::ExitAtFirstPaint();
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
