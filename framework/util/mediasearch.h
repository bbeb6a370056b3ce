// Finding data files: the media folder of the demos tree named in the registry, and a search
// for a media file over a fixed list of places near the current folder and the executable.
#pragma once

#include <windows.h>

// The registry's "Demos Path" followed by "\Media\" (so it ends with a backslash).
HRESULT GetSdkMediaFolder(char* strDest, int cchDest);
HRESULT GetSdkMediaFolderBytes(char* strDest, int cbDest);

// The first existing place for strFilename; when none exists the name itself is copied and the
// result is HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
HRESULT LocateMediaFile(char* strDestPath, int cchDest, const char* strFilename);
HRESULT LocateMediaFileBytes(char* strDestPath, int cbDest, const char* strFilename);
