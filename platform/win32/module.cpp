// Process-wide state of the Win32 layer.
