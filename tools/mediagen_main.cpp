// mediagen [folder]: writes sphere.x, earth.bmp and earthbump.bmp (default folder: media).
#include <cstdio>

#include "mediagen.h"

int main(int argc, char** argv)
{
    const char* folder = argc > 1 ? argv[1] : "media";
    if (!mediagen::WriteMedia(folder)) {
        std::fprintf(stderr, "mediagen: cannot write the media files into '%s'\n", folder);
        return 1;
    }
    return 0;
}
