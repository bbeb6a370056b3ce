/*
 * Gives a test its own folder to run in and the file helpers it uses there. The constructor copies
 * the program files, then enters the folder; the destructor goes back and deletes it. The current
 * directory belongs to the whole process, so relative paths given to the helpers follow it.
 */
#include "workdir.h"

#include "program_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace demotest {

std::string SourceDir() { return DEMOS_SOURCE_DIR; }

WorkDir::WorkDir()
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/demos-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("cannot create a working folder");
    path_ = tmpl;
    tools::CopyProgramFiles(SourceDir(), path_);
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

WorkDir::~WorkDir()
{
    // The error_code overloads keep failures from throwing out of the destructor.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(f);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool WriteUniformBmp(const std::string& path, int width, int height, unsigned rgb)
{
    // Rows are padded to a multiple of four bytes: width 5 gives (15 + 3) & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> b(54 + size_t(stride) * height, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = (unsigned char)(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(54 + size_t(y) * stride + size_t(x) * 3, rgb, 3);
    return WriteFile(path, b.data(), b.size());
}

bool RemoveFile(const std::string& path)
{
    std::error_code ec;
    // False also when there was nothing to remove.
    return fs::remove(path, ec);
}

} // namespace demotest
