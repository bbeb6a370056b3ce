// The registry: a tree per root kept in the layer's text file. The file is read at first use and
// again whenever another process has replaced it; every change is made under a lock file on a fresh
// read of the file and written atomically (temporary file, fsync, rename), so processes that share
// the file do not lose each other's changes and an interrupted write leaves the old file whole.
// A symbolic link is followed: the file it names is the one replaced. A file with lines that do
// not parse is read for the rest and set aside under a name of its own before it is first replaced.
#include "win32/advapi32/registry.h"
#include "win32/advapi32/regfile.h"
#include "win32/hooks.h"
#include "win32/kernel32/paths.h"

#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

namespace win32::reg {

namespace {

// Larger files are not read; changes that would make the file larger are refused.
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
// How long a writer waits for another process's lock before it gives up.
constexpr int kLockWaitMs = 5000;

struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path)
{
    Stamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

struct Store {
    bool loaded = false;
    std::string path;
    Stamp stamp;
    Tree tree;
    bool damaged = false;                    // the file on disk has lines that did not parse (or is too large)
    Stamp reportedDamage;                    // the last damaged file reported, so it is reported once
    std::optional<Stamp> reportedUnreadable; // the last file that could not be read, likewise
    std::set<std::string> swept;             // the files whose folders were cleared of stale temporaries
};

Store& TheStore()
{
    static Store store;
    return store;
}

struct OpenKey {
    bool used = false;
    uint16_t generation = 0;
    int root = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

std::vector<OpenKey>& Handles()
{
    static std::vector<OpenKey> handles;
    return handles;
}

// Handle values: bit 28 tags a key of ours, bits 16..27 hold a generation, the low 16 bits the slot + 1.
constexpr uint32_t kHandleTag = 0x10000000u;

HKEY MakeHandle(size_t slot, uint16_t generation)
{
    return (HKEY)(uintptr_t)(kHandleTag | (uint32_t(generation & 0xFFF) << 16) | uint32_t(slot + 1));
}

int PredefinedRoot(HKEY h)
{
    switch ((uint32_t)(uintptr_t)h) {
    case 0x80000002u:
        return LocalMachine;
    case 0x80000001u:
        return CurrentUser;
    default:
        return -1;
    }
}

bool IsPredefined(HKEY h) { return ((uint32_t)(uintptr_t)h & 0xFFFFFFF0u) == 0x80000000u; }

OpenKey* Lookup(HKEY h)
{
    const uint32_t v = (uint32_t)(uintptr_t)h;
    if ((v & 0xF0000000u) != kHandleTag)
        return nullptr;
    const size_t slot = (v & 0xFFFFu);
    if (slot == 0 || slot > Handles().size())
        return nullptr;
    OpenKey& k = Handles()[slot - 1];
    if (!k.used || (k.generation & 0xFFF) != ((v >> 16) & 0xFFF))
        return nullptr;
    return &k;
}

HKEY AddHandle(int root, std::vector<std::string> path, REGSAM access)
{
    auto& handles = Handles();
    size_t slot = 0;
    while (slot < handles.size() && handles[slot].used)
        ++slot;
    if (slot == 0xFFFF)
        return nullptr;
    if (slot == handles.size())
        handles.emplace_back();
    OpenKey& k = handles[slot];
    k.used = true;
    k.generation = uint16_t((k.generation + 1) & 0xFFF);
    k.root = root;
    k.path = std::move(path);
    k.access = access;
    return MakeHandle(slot, k.generation);
}

// What a handle names: a root and the key names below it, with the access it was opened for.
struct Target {
    int root = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

LONG Resolve(HKEY h, Target& t)
{
    const int root = PredefinedRoot(h);
    if (root >= 0) {
        t = Target{root, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (IsPredefined(h))
        return ERROR_INVALID_HANDLE;
    const OpenKey* k = Lookup(h);
    if (!k)
        return ERROR_INVALID_HANDLE;
    t = Target{k->root, k->path, k->access};
    return ERROR_SUCCESS;
}

LONG SplitSubKey(const char* subKey, std::vector<std::string>& out)
{
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string s(subKey);
    if (s.back() == '\\')
        s.pop_back(); // one trailing backslash is tolerated
    if (s.empty())
        return ERROR_BAD_PATHNAME;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(s.find('\\', start), s.size());
        if (end == start)
            return ERROR_BAD_PATHNAME;
        if (end - start > kMaxKeyNameChars)
            return ERROR_INVALID_PARAMETER;
        out.push_back(s.substr(start, end - start));
        if (end == s.size())
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

Key* Walk(Tree& tree, int root, const std::vector<std::string>& path)
{
    Key* k = &tree.roots[root];
    for (const std::string& name : path) {
        k = k->FindSubkey(name);
        if (!k)
            return nullptr;
    }
    return k;
}

// ---- The file ----

std::string DefaultPath()
{
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
        base = x;
    } else if (const char* home = std::getenv("HOME"); home && home[0]) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/lighting-demos/registry.txt";
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The file a path names once its symbolic links are followed (relative ones from the link's own
// folder); the path itself when it is no link or does not exist.
std::string FollowLinks(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[4096];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
        if (n <= 0 || size_t(n) >= sizeof buf)
            return p;
        std::string to(buf, size_t(n));
        if (to[0] != '/' && p.find('/') != std::string::npos)
            to = FolderOf(p) + "/" + to;
        p = to;
    }
    return p; // a loop of links: opening it fails and says so
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWhole(const std::string& path, std::string& text, std::string& why)
{
    switch (ReadRegularFile(path, kMaxFileBytes, text, why)) {
    case FileRead::Ok:
        return ReadResult::Ok;
    case FileRead::OpenFailed:
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    case FileRead::TooLarge:
        why = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return ReadResult::Ok; // read as empty, and set aside like a file that does not parse
    case FileRead::ReadFailed:
        break;
    }
    return ReadResult::Failed;
}

// Loads the file into the store: every key and value that parses. A file with lines that do not
// (or too large to read) is reported once, each bad line with its number; a file that cannot be
// read at all gives false, and is reported once too.
bool Load(Store& s, const std::string& path)
{
    s.path = path;
    s.stamp = StampOf(path);
    s.tree = Tree();
    s.damaged = false;
    s.loaded = true;
    if (path.empty())
        return true;
    std::string text, why;
    switch (ReadWhole(path, text, why)) {
    case ReadResult::Missing:
        return true;
    case ReadResult::Failed:
        if (s.reportedUnreadable != s.stamp) {
            s.reportedUnreadable = s.stamp;
            std::fprintf(stderr, "registry: cannot read %s: %s\n", path.c_str(), why.c_str());
        }
        s.loaded = false;
        return false;
    case ReadResult::Ok:
        break;
    }
    Faults faults;
    if (why.empty() && Parse(text, s.tree, faults))
        return true;
    s.damaged = true;
    if (s.reportedDamage == s.stamp)
        return true;
    s.reportedDamage = s.stamp;
    if (!why.empty()) {
        std::fprintf(stderr, "registry: %s does not parse (%s); it is read as empty\n", path.c_str(), why.c_str());
        return true;
    }
    for (const std::string& fault : faults.described)
        std::fprintf(stderr, "registry: %s does not parse at %s; the line is left out\n", path.c_str(), fault.c_str());
    if (faults.lines > faults.described.size())
        std::fprintf(stderr, "registry: %s: %zu more lines that do not parse are left out\n", path.c_str(),
                     faults.lines - faults.described.size());
    return true;
}

// Brings the store up to date with the file before a read.
Store& Current()
{
    Store& s = TheStore();
    const std::string path = FilePath();
    if (!s.loaded || s.path != path || !(StampOf(path) == s.stamp))
        Load(s, path);
    return s;
}

bool MakeParentFolders(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        const std::string dir = path.substr(0, i);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

LONG ErrorOf(int err) { return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE; }

// Writes text to a temporary file beside the file and renames it over the file, with the file's
// permissions when it exists. On failure errno tells why.
bool WriteFileAtomically(const std::string& file, const std::string& text)
{
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str()); // left by an earlier, interrupted process of the same id
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::stat(file.c_str(), &st) != 0 || ::fchmod(fd, st.st_mode & 07777) == 0;
    const size_t half = text.size() / 2;
    ok = ok && WriteAll(fd, text.data(), half);
    if (const auto& interruption = TheHooks().registryWriteInterruption; ok && interruption)
        interruption();
    ok = ok && WriteAll(fd, text.data() + half, text.size() - half);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        const int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    SyncFolderOf(file);
    return true;
}

// Removes the temporary files ("<name>.tmp<pid>") of writers that died before they finished. The
// folder (perhaps a shared one such as /tmp) is scanned at this process's first write of the file;
// a file left under this process's own id is removed by WriteFileAtomically.
void RemoveStaleTemporaries(Store& s, const std::string& file)
{
    if (!s.swept.insert(file).second)
        return;
    const std::string folder = FolderOf(file);
    const std::string prefix = file.substr(file.rfind('/') + 1) + ".tmp";
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(d);
}

// Copies a file to a new one; false (and nothing left behind) when it cannot.
bool CopyToNew(const std::string& from, const std::string& to)
{
    std::string why;
    const int in = OpenRegularFile(from, O_RDONLY, 0, why);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buf, size_t(n));
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0)
        ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok && out >= 0)
        ::unlink(to.c_str());
    return ok;
}

// Keeps the file as it is under a name of its own ("<name>.corrupt-<UTC time>", with "-2", "-3"...
// when taken), never replacing anything; the name, or empty when it cannot be kept.
std::string SetAside(const std::string& file)
{
    char stamp[32];
    const time_t now = ::time(nullptr);
    struct tm utc;
    ::gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = file + ".corrupt-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string kept = n == 1 ? base : base + "-" + std::to_string(n);
        // A second name for the same file: the old contents stay under it when the file is replaced.
        if (::link(file.c_str(), kept.c_str()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (CopyToNew(file, kept))
            return kept;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Takes the lock, waiting at most waitMs for another process to release it; false when it cannot,
// with errno EWOULDBLOCK when the other process still holds it.
bool TakeLock(int fd, int waitMs)
{
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // In nanoseconds: dividing a negative nanosecond difference alone would round the wait up.
        const long long waitedNs = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
        if (waitedNs >= waitMs * 1000000LL) {
            errno = EWOULDBLOCK;
            return false;
        }
        ::usleep(10000);
    }
}

// Makes one change: under the lock, on a fresh read of the file, then writes the file.
template <class Fn>
LONG Change(Fn&& fn)
{
    Store& s = TheStore();
    const std::string path = FilePath();
    if (path.empty()) {
        // Nowhere to keep it: the registry lives in memory for this process only.
        Current();
        return fn(s.tree);
    }
    if (!MakeParentFolders(path)) {
        std::fprintf(stderr, "registry: cannot make the folder of %s: %s\n", path.c_str(), std::strerror(errno));
        return ErrorOf(errno);
    }
    // A link stays; the file it names is the one replaced, by a temporary file beside it.
    const std::string file = FollowLinks(path);
    const std::string lockPath = file + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (lock < 0) {
        const int err = errno;
        std::fprintf(stderr, "registry: cannot open %s: %s\n", lockPath.c_str(), std::strerror(err));
        return ErrorOf(err);
    }
    const int lockWaitMs = TheHooks().registryLockWait.value_or(kLockWaitMs);
    if (!TakeLock(lock, lockWaitMs)) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            std::fprintf(stderr, "registry: another process has held %s for %d ms; the change is not written\n",
                         lockPath.c_str(), lockWaitMs);
        else
            std::fprintf(stderr, "registry: cannot lock %s: %s\n", lockPath.c_str(), std::strerror(err));
        ::close(lock);
        return err == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : ERROR_CANTWRITE;
    }
    LONG result = ERROR_SUCCESS;
    struct stat st;
    if (!Load(s, path)) {
        result = ERROR_CANTREAD;
    } else if (::stat(file.c_str(), &st) == 0 &&
               (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(file.c_str(), W_OK) != 0)) {
        // A file nobody may write, or this user may not, is not replaced.
        std::fprintf(stderr, "registry: %s is read-only; the change is not written\n", file.c_str());
        result = ERROR_ACCESS_DENIED;
    } else {
        RemoveStaleTemporaries(s, file);
        result = fn(s.tree);
        if (result == ERROR_SUCCESS) {
            const std::string text = Serialize(s.tree);
            std::string kept;
            if (text.size() > kMaxFileBytes) {
                result = ERROR_NOT_ENOUGH_QUOTA;
                s.loaded = false; // drop the change from memory too
            } else if (s.damaged && (kept = SetAside(file)).empty()) {
                const int err = errno;
                std::fprintf(stderr, "registry: %s cannot be kept aside (%s); the change is not written\n",
                             file.c_str(), std::strerror(err));
                result = ErrorOf(err);
                s.loaded = false;
            } else if (WriteFileAtomically(file, text)) {
                if (!kept.empty())
                    std::fprintf(stderr, "registry: the earlier %s, which did not parse in full, is kept as %s\n",
                                 file.c_str(), kept.c_str());
                s.stamp = StampOf(path);
                s.damaged = false;
            } else {
                const int err = errno;
                std::fprintf(stderr, "registry: cannot write %s: %s\n", file.c_str(), std::strerror(err));
                if (!kept.empty())
                    ::unlink(kept.c_str());
                result = ErrorOf(err);
                s.loaded = false;
            }
        }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return result;
}

} // namespace

std::string FilePath()
{
    if (const std::string& file = TheHooks().registryFile; !file.empty())
        return file;
    if (const char* env = std::getenv("PLATFORM_REGISTRY_FILE"); env && env[0])
        return env;
    return DefaultPath();
}

void Forget()
{
    Store& s = TheStore();
    s.loaded = false;
    s.tree = Tree();
    s.damaged = false;
    s.reportedDamage = Stamp();
    s.reportedUnreadable.reset();
    s.swept.clear();
}

void CloseAllKeys() { Handles().clear(); }

} // namespace win32::reg

using namespace win32::reg;

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    (void)ulOptions;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Target t;
    if (LONG r = Resolve(hKey, t); r != ERROR_SUCCESS)
        return r;
    std::vector<std::string> sub;
    if (LONG r = SplitSubKey(lpSubKey, sub); r != ERROR_SUCCESS)
        return r;
    Store& s = Current();
    if (!Walk(s.tree, t.root, t.path))
        return ERROR_KEY_DELETED;
    std::vector<std::string> path = t.path;
    path.insert(path.end(), sub.begin(), sub.end());
    if (!Walk(s.tree, t.root, path))
        return ERROR_FILE_NOT_FOUND;
    HKEY h = AddHandle(t.root, std::move(path), samDesired);
    if (!h)
        return ERROR_NOT_ENOUGH_MEMORY;
    *phkResult = h;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition)
{
    (void)lpClass;
    (void)dwOptions;
    (void)lpSecurityAttributes;
    if (!phkResult || Reserved != 0)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Target t;
    if (LONG r = Resolve(hKey, t); r != ERROR_SUCCESS)
        return r;
    std::vector<std::string> sub;
    if (LONG r = SplitSubKey(lpSubKey, sub); r != ERROR_SUCCESS)
        return r;
    std::vector<std::string> path = t.path;
    path.insert(path.end(), sub.begin(), sub.end());
    if (path.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER; // the file could not hold it

    DWORD disposition = REG_OPENED_EXISTING_KEY;
    Store& s = Current();
    if (!Walk(s.tree, t.root, t.path))
        return ERROR_KEY_DELETED;
    if (!Walk(s.tree, t.root, path)) {
        if (!(t.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        const LONG r = Change([&](Tree& tree) -> LONG {
            Key* k = Walk(tree, t.root, t.path);
            if (!k)
                return ERROR_KEY_DELETED;
            for (const std::string& name : sub)
                k = &k->AddSubkey(name);
            return ERROR_SUCCESS;
        });
        if (r != ERROR_SUCCESS)
            return r;
        disposition = REG_CREATED_NEW_KEY;
    }
    HKEY h = AddHandle(t.root, std::move(path), samDesired);
    if (!h)
        return ERROR_NOT_ENOUGH_MEMORY;
    *phkResult = h;
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    Target t;
    if (LONG r = Resolve(hKey, t); r != ERROR_SUCCESS)
        return r;
    if (!(t.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Key* k = Walk(Current().tree, t.root, t.path);
    if (!k)
        return ERROR_KEY_DELETED;
    const Value* v = k->FindValue(lpValueName ? lpValueName : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = v->type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    const DWORD size = DWORD(v->data.size());
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData && size)
        std::memcpy(lpData, v->data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData)
{
    (void)Reserved;
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    const std::string name = lpValueName ? lpValueName : "";
    if (name.size() > kMaxValueNameChars)
        return ERROR_INVALID_PARAMETER;
    Target t;
    if (LONG r = Resolve(hKey, t); r != ERROR_SUCCESS)
        return r;
    if (!(t.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (size_t(cbData) > kMaxFileBytes)
        return ERROR_NOT_ENOUGH_QUOTA;
    std::vector<BYTE> data(lpData, lpData + cbData);
    return Change([&](Tree& tree) -> LONG {
        Key* k = Walk(tree, t.root, t.path);
        if (!k)
            return ERROR_KEY_DELETED;
        k->SetValue(name, dwType, std::move(data));
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    const std::string name = lpValueName ? lpValueName : "";
    Target t;
    if (LONG r = Resolve(hKey, t); r != ERROR_SUCCESS)
        return r;
    if (!(t.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    Key* k = Walk(Current().tree, t.root, t.path);
    if (!k)
        return ERROR_KEY_DELETED;
    if (!k->FindValue(name))
        return ERROR_FILE_NOT_FOUND;
    return Change([&](Tree& tree) -> LONG {
        Key* key = Walk(tree, t.root, t.path);
        if (!key)
            return ERROR_KEY_DELETED;
        return key->DeleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    if (PredefinedRoot(hKey) >= 0)
        return ERROR_SUCCESS;
    OpenKey* k = Lookup(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE;
    k->used = false;
    k->path.clear();
    return ERROR_SUCCESS;
}
