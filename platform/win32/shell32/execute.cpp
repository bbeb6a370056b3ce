// ShellExecuteA: opens a document with the desktop's opener. The opener is started directly, with
// the document's absolute path as its one argument, never through a shell, so no path can run a
// command or pass itself off as an option.
#include "win32/hooks.h"
#include "win32/kernel32/paths.h"

#include <shellapi.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// Handed to execve unchanged, so the opener inherits this process's environment.
extern char** environ;

namespace win32::shell {

namespace {

// The handle is only a number in disguise: callers compare it with 32, and anything above means
// success.
HINSTANCE Result(INT_PTR v) { return (HINSTANCE)v; }

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // Both strings must end together; "ope" does not match "open".
    return *a == *b;
}

bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::string CurrentFolder()
{
    char buf[PATH_MAX];
    // Empty on failure, in which case Join leaves a relative name as it is.
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return name;
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Paths follow the layer's rules: either separator, a drive prefix ignored; relative ones are
// taken from the given folder.
std::string LocalPath(const char* winPath, const std::string& base) { return Join(base, win32::HostPath(winPath)); }

std::string FindProgram(const std::string& name)
{
    // A name with a slash is a path already and is not searched for in PATH.
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // An empty entry in PATH stands for the current directory; the loop's <= lets an empty
        // entry at the end count as well.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Starts the opener detached (a grandchild, so nothing is left to reap) and reports whether it
// could be executed.
INT_PTR Start(const std::string& program, const std::string& document, const std::string& folder)
{
    // Searched before the fork, because building strings allocates memory, which a forked child of
    // a threaded process must not do. The same holds for argv and dir.
    const std::string opener = FindProgram(program);
    if (opener.empty())
        return SE_ERR_NOASSOC;

    char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(document.c_str()), nullptr};
    const char* dir = folder.empty() ? nullptr : folder.c_str();
    int report[2];
    // Close-on-exec makes the pipe the signal: a successful exec closes the write end and the
    // parent reads nothing, while a failure sends its errno.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return 0;

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return 0;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int err = 0;
            if (dir && ::chdir(dir) != 0)
                err = errno;
            if (!err) {
                ::execve(argv[0], argv, environ);
                err = errno;
            }
            ssize_t ignored = ::write(report[1], &err, sizeof err);
            (void)ignored;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    // Waits only for the short-lived middle process, which exits right after its own fork; the
    // opener is then adopted by another process and may run on.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The middle process exits with 1 when the second fork failed, so no opener exists and nothing
    // will be reported.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        ::close(report[0]);
        return 0;
    }
    int err = 0;
    ssize_t n;
    // This can end only because the parent closed its own write end above; with that still open,
    // the read would wait forever after a successful exec.
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n != (ssize_t)sizeof err)
        return kDocumentOpened; // closed on a successful exec
    if (err == EACCES)
        return SE_ERR_ACCESSDENIED;
    // chdir and execve report through the same number, so a missing path counts against the folder
    // if one was given and against the opener otherwise.
    if (err == ENOENT || err == ENOTDIR)
        return dir ? SE_ERR_PNF : SE_ERR_NOASSOC;
    if (err == ENOMEM)
        return SE_ERR_OOM;
    return SE_ERR_NOASSOC;
}

} // namespace

} // namespace win32::shell

using namespace win32::shell;

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd)
{
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    // A missing or empty verb means the default one, which is treated as "open"; no other verb is
    // supported.
    if (lpOperation && *lpOperation && !EqualNoCase(lpOperation, "open"))
        return Result(SE_ERR_NOASSOC);

    std::string folder;
    if (lpDirectory && *lpDirectory) {
        // A relative working folder is itself taken from the current one, and the document is then
        // looked up in the result.
        folder = LocalPath(lpDirectory, CurrentFolder());
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Result(SE_ERR_PNF);
    }
    const std::string document = LocalPath(lpFile, folder.empty() ? CurrentFolder() : folder);
    struct stat st;
    if (::stat(document.c_str(), &st) != 0) {
        if (errno == EACCES)
            return Result(SE_ERR_ACCESSDENIED);
        const size_t slash = document.rfind('/');
        // The added 1 keeps the root: "/a.txt" has the parent "/", where "/docs/a.txt" has
        // "/docs".
        const std::string parent = slash == std::string::npos ? "." : document.substr(0, slash + (slash == 0));
        return Result(Exists(parent) ? SE_ERR_FNF : SE_ERR_PNF);
    }

    const win32::Hooks& hooks = win32::TheHooks();
    // The hook takes the place of the opener but runs after the checks, so it sees only a document
    // that exists. It alone receives the parameters and the show command; Start is not given them.
    if (hooks.openDocument)
        return Result(hooks.openDocument(hwnd, lpOperation ? lpOperation : "", document,
                                         lpParameters ? lpParameters : "", folder, nShowCmd));
    return Result(Start(hooks.documentOpener.empty() ? "xdg-open" : hooks.documentOpener, document, folder));
}
