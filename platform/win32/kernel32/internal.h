// Services of kernel32 for the rest of the layer.
#pragma once

namespace win32 {

// The command line that GetCommandLineA returns, from main's arguments.
void SetCommandLine(int argc, char** argv);

} // namespace win32
