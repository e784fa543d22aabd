// Ravelmoss.exe: the window program.
#include <windows.h>

#include "ui/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return ravel::runWindowProgram(); }
