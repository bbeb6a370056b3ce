// A private working folder for one test process: the programs open media/ and Shader/ relative to
// the current directory and write their compiled-shader files there, so each test runs in a fresh
// copy of the repository's media and shader sources.
#pragma once

#include <string>
#include <vector>

namespace demotest {

class WorkDir {
public:
    // Creates the folder with media/ and Shader/ (sources only) and makes it the current directory.
    WorkDir();
    // Returns to the previous current directory and removes the folder.
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::string& Path() const { return path_; }
    // path relative to the folder.
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
    std::string previous_;
};

// The repository's folder (sources, media, shader sources).
std::string SourceDir();

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes);
bool WriteFile(const std::string& path, const void* data, size_t size);
bool FileExists(const std::string& path);
// A 24-bit BMP of one colour (0xRRGGBB).
bool WriteUniformBmp(const std::string& path, int width, int height, unsigned rgb);
bool RemoveFile(const std::string& path);

} // namespace demotest
