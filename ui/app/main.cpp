// Ravelmoss.exe: the window program.
#include <windows.h>

#include "ui/app/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return ravel::runWindowProgram(); }
