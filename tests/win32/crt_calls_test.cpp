// Run-time library calls of io.h and mbstring.h that the programs do not make, each against its
// documented behaviour: writing, seeking, access checks and unlinking of files; lengths, copies,
// searches and comparisons of multibyte strings in the single-byte ANSI code page.
#include <io.h>
#include <mbstring.h>
#include <tchar.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name + std::to_string(getpid()); }

TEST(CrtCalls, WriteSeekAccessAndUnlink)
{
    const std::string path = TempPath("crt_calls_");
    const int fd = _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(fd, 0);
    // The count of bytes written.
    EXPECT_EQ(_write(fd, "0123456789", 10), 10);
    EXPECT_EQ(_write(fd, "", 0), 0);
    // The new position from the start of the file, for each origin.
    struct Seek {
        long offset;
        int origin;
        long position;
    } seeks[] = {{4, SEEK_SET, 4}, {2, SEEK_CUR, 6}, {-3, SEEK_END, 7}, {0, SEEK_END, 10}, {0, SEEK_SET, 0}};
    for (const Seek& s : seeks)
        EXPECT_EQ(_lseek(fd, s.offset, s.origin), s.position) << s.offset << " " << s.origin;
    errno = 0;
    EXPECT_EQ(_lseek(fd, -1, SEEK_SET), -1L) << "before the start";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_lseek(fd, 8, SEEK_SET), 8L);
    EXPECT_EQ(_write(fd, "AB", 2), 2);
    EXPECT_EQ(_filelength(fd), 10L) << "overwritten in place";
    EXPECT_EQ(_close(fd), 0);
    errno = 0;
    EXPECT_EQ(_write(fd, "x", 1), -1) << "a closed descriptor";
    EXPECT_EQ(errno, EBADF);

    // 0 when the file has the mode: 00 existence, 02 write, 04 read, 06 both.
    for (int mode : {0, 2, 4, 6})
        EXPECT_EQ(_access(path.c_str(), mode), 0) << mode;
    const std::string missing = TempPath("crt_calls_missing_");
    errno = 0;
    EXPECT_EQ(_access(missing.c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(_unlink(path.c_str()), 0);
    EXPECT_EQ(_access(path.c_str(), 0), -1);
    errno = 0;
    EXPECT_EQ(_unlink(path.c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CrtCalls, MultibyteLengthsAndComparisons)
{
    // One byte a character: the length is the byte count.
    struct Length {
        const char* s;
        size_t length;
    } lengths[] = {{"", 0}, {"abc", 3}, {"caf\xe9", 4}, {"\xa0\xff", 2}};
    for (const Length& l : lengths)
        EXPECT_EQ(_mbslen((const unsigned char*)l.s), l.length) << l.s;

    // Bytes compare as unsigned characters; _mbsicmp folds the case of letters.
    struct Compare {
        const char *a, *b;
        int sign, signIgnoringCase;
    } compares[] = {
        {"abc", "abc", 0, 0},  {"abc", "abd", -1, -1}, {"abc", "ABC", 1, 0},       {"Zeta", "alpha", -1, 1},
        {"ab", "abc", -1, -1}, {"\x80", "a", 1, 1},    {"Sample", "SAMPLE", 1, 0}, {"", "", 0, 0},
    };
    for (const Compare& c : compares) {
        const auto* a = (const unsigned char*)c.a;
        const auto* b = (const unsigned char*)c.b;
        EXPECT_EQ(Sign(_mbscmp(a, b)), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(Sign(_mbsicmp(a, b)), c.signIgnoringCase) << c.a << " " << c.b;
    }
    // Copies and searches, one byte a character.
    unsigned char buf[16];
    const auto* abc = (const unsigned char*)"abc";
    EXPECT_EQ(_mbscpy(buf, abc), buf);
    EXPECT_STREQ((const char*)buf, "abc");
    EXPECT_EQ(_mbscat(buf, (const unsigned char*)"d\xe9"), buf);
    EXPECT_STREQ((const char*)buf, "abcd\xe9");
    EXPECT_EQ(_mbschr(buf, 'c'), buf + 2);
    EXPECT_EQ(_mbschr(buf, 0xE9), buf + 4) << "a byte above 127";
    EXPECT_EQ(_mbschr(buf, 0), buf + 5) << "the terminator is searched too";
    EXPECT_EQ(_mbschr(buf, 'z'), nullptr);
    EXPECT_EQ(_mbsinc(buf), buf + 1);
    EXPECT_EQ(_mbsinc(buf + 4), buf + 5);
    // At most count characters: no terminator when the source is as long, zeros after a shorter one.
    struct Bounded {
        size_t count;
        const char* expected; // the 6 bytes of the destination, which starts as "######"
    } bounded[] = {{2, "ab####"}, {3, "abc###"}, {5, "abc\0\0#"}};
    for (const Bounded& b : bounded) {
        unsigned char out[7] = "######";
        EXPECT_EQ(_mbsncpy(out, abc, b.count), out);
        EXPECT_EQ(std::memcmp(out, b.expected, 6), 0) << b.count;
    }
    // The generic-text names map to the multibyte functions.
    char path[] = "dir\\file.txt";
    EXPECT_EQ(_tcsrchr(path, '\\'), path + 3);
    EXPECT_EQ(_tcschr(path, '.'), path + 8);
}

} // namespace
