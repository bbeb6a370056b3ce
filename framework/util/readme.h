// Opens a sample's readme document ("readme.htm", else "readme.txt") with the shell's document
// opener, searching the demos tree named in the registry and the folders near the executable;
// tells the user in a message box when there is none it could open.
#pragma once

#include <windows.h>

// strSampleFolder: the sample's folder inside the demos tree, or NULL to leave the tree out.
void ShowReadme(HWND hWnd, const char* strSampleFolder);
