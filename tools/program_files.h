// The files a lighting program opens relative to its current directory: media/ whole and the
// shader sources of Shader/ (not the compiled-shader files, which the programs write themselves).
// Tests and benchmarks copy them into a private folder of their own.
#pragma once

#include <filesystem>
#include <string>

namespace tools {

inline void CopyProgramFiles(const std::filesystem::path& source, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder / "media");
    fs::create_directories(folder / "Shader");
    for (const auto& e : fs::directory_iterator(source / "media"))
        fs::copy_file(e.path(), folder / "media" / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "Shader")) {
        const std::string ext = e.path().extension().string();
        if (ext == ".vsh" || ext == ".psh")
            fs::copy_file(e.path(), folder / "Shader" / e.path().filename());
    }
}

} // namespace tools
