// updater [NEW_EXECUTABLE] [--socket PATH]... [--folder PROGRAM_FOLDER]
//         [--version VERSION] [--busy-wait SECONDS]
// updater --repair
//
// Started by kolvex07 at the end of an update with the path of the new
// executable, the instance socket of every running copy of the program
// (--socket; the one named after this program's folder when none is given),
// the program folder and the version being installed. Asks each copy to quit,
// every 500 ms until none answers; a copy with a window open answers "busy"
// and is waited for (at most --busy-wait seconds, 600 by default), then the
// update is put off. The swap never leaves the folder without a program:
// the new file is copied into a temporary file beside the executable and
// synced, the old executable is kept as "kolvex07_exe.old" by a hard link,
// and one rename puts the new one in place. The new program must then answer
// "kolvex07 --version"; when it does not, the old one goes back. Only then is
// the version left in PROGRAM_FOLDER/update/installed-version and the program
// started.
//
// At every start, before anything else, a kolvex07 that is missing or does
// not answer is restored from a "kolvex07_exe.old" that does, and temporary
// files of a swap that was cut off are removed. On failure it says so and
// waits for Enter, so the message can be read.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <csignal>

namespace {

const char *const kMainName = "kolvex07";
const char *const kOldName = "kolvex07_exe.old";

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The folder of this executable, canonical, without a trailing "/".
std::string ownFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string path(buf);
    const auto slash = path.rfind('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real))
        folder = real;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// 64-bit FNV-1a of the bytes, as 16 lower-case hex digits. kolvex07 names its
// socket after the same hash of its program folder.
std::string fnv1a64Hex(const std::string &bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// The local socket kolvex07 listens on: <runtime folder>/TZelmanto-<hash>.
std::string socketPath(const std::string &folder)
{
    std::string runtime;
    if (const char *x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        runtime = x;
    } else {
        const passwd *pw = getpwuid(getuid());
        runtime = std::string("/tmp/runtime-") + (pw && pw->pw_name ? pw->pw_name : "");
    }
    return runtime + "/TZelmanto-" + fnv1a64Hex(folder);
}

enum class Ask { NotRunning, Asked, Busy, Failed };

// One round: when kolvex07 answers on its socket, ask it to quit.
Ask askToQuit(const std::string &path, int *error)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return Ask::NotRunning;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        close(fd);
        return Ask::NotRunning;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return Ask::NotRunning;
    }
    say("Application running...");
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const char request[] = "quit\n";
    Ask result = Ask::Asked;
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1)) {
        *error = errno;
        result = Ask::Failed;
    } else {
        char answer[16] = {};
        // "ok\n", or "busy\n" when a window is open; the program may end before answering.
        if (recv(fd, answer, sizeof answer - 1, 0) > 0 && std::strncmp(answer, "busy", 4) == 0)
            result = Ask::Busy;
    }
    close(fd);
    return result;
}

bool isFile(const std::string &path)
{
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat x{}, y{};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void syncFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

const char *const kTempPrefix = ".kolvex07.swap-";

// Copies `from` into a new temporary file in `folder`, executable, synced to
// the disk. Its path, or empty.
std::string copyToTemp(const std::string &from, const std::string &folder)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {};
    std::string temp = folder + "/" + kTempPrefix + "XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return {};
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (ok && (fchmod(out, 0755) != 0 || fsync(out) != 0))
        ok = false;
    if (close(out) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return {};
    }
    return temp;
}

// Puts a copy of `from` at `to` in one step: a hard link (or, where the file
// system has none, a synced copy) under a temporary name, then a rename over
// `to`. `to` is never missing meanwhile.
bool replaceWithCopyOf(const std::string &from, const std::string &to, const std::string &folder)
{
    std::string temp = folder + "/" + kTempPrefix + "link-" + std::to_string(getpid());
    unlink(temp.c_str());
    if (link(from.c_str(), temp.c_str()) != 0) {
        temp = copyToTemp(from, folder);
        if (temp.empty())
            return false;
    }
    if (std::rename(temp.c_str(), to.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

// Runs `program --version`: true when it ends with 0 within the time.
bool answers(const std::string &program, int seconds = 20)
{
    if (!isFile(program) || access(program.c_str(), X_OK) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), "--version", static_cast<char *>(nullptr));
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What a swap cut off may have left: temporary files, and a missing or
// broken program beside a good old one.
void repair(const std::string &folder, const std::string &mainExe, const std::string &oldExe)
{
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strncmp(e->d_name, kTempPrefix, std::strlen(kTempPrefix)) == 0)
                unlinkat(dirfd(d), e->d_name, 0);
        closedir(d);
    }
    if (!isFile(oldExe) || answers(mainExe))
        return;
    if (answers(oldExe) && replaceWithCopyOf(oldExe, mainExe, folder))
        say("Restored " + mainExe + " from " + kOldName + ".");
}

// Starts the program on its own, not as a child this program waits for.
void startDetached(const std::string &program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (fork() == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    if (pid > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Writes `text` into `path` through a temporary file and a rename.
bool writeSmallFile(const std::string &path, const std::string &text)
{
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    close(fd);
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int fail()
{
    say("Error updating application.");
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
    return 1;
}

int main(int argc, char **argv)
{
    std::string newFile;
    std::vector<std::string> sockets;
    std::string programFolder, version;
    int busyWaitSeconds = 600;
    bool repairOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--socket" && hasValue)
            sockets.push_back(argv[++i]);
        else if (a == "--folder" && hasValue)
            programFolder = argv[++i];
        else if (a == "--version" && hasValue)
            version = argv[++i];
        else if (a == "--repair")
            repairOnly = true;
        else if (a == "--busy-wait" && hasValue)
            busyWaitSeconds = std::atoi(argv[++i]);
        else if (newFile.empty())
            newFile = a;
    }
    const std::string folder = ownFolder();
    const std::string mainExe = folder + "/" + kMainName;
    const std::string oldExe = folder + "/" + kOldName;
    if (sockets.empty())
        sockets.push_back(socketPath(folder));

    repair(folder, mainExe, oldExe);
    if (repairOnly)
        return isFile(mainExe) ? 0 : 1;

    // Wait for every copy of the program to end; one with a window open is
    // waited for, up to a limit.
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(busyWaitSeconds);
    bool saidBusy = false;
    for (;;) {
        bool anyRunning = false;
        bool anyBusy = false;
        for (const std::string &s : sockets) {
            int error = 0;
            const Ask a = askToQuit(s, &error);
            if (a == Ask::Asked) {
                say("Application terminated.");
                anyRunning = true;
            } else if (a == Ask::Busy) {
                anyBusy = anyRunning = true;
                if (!saidBusy)
                    say("Application busy: a window is open in it. Waiting until it is closed...");
                saidBusy = true;
            } else if (a == Ask::Failed) {
                say("Application NOT terminated (" + std::to_string(error) + ").");
                anyRunning = true;
            }
        }
        if (!anyRunning)
            say("Application not running.");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!anyRunning)
            break;
        if (anyBusy && std::chrono::steady_clock::now() > busyUntil) {
            say("Update put off: a running copy of the program has a window open. Nothing was changed.");
            return fail();
        }
    }

    if (!isFile(newFile)) {
        say("File " + newFile + " not found.");
        return fail();
    }
    if (sameFile(newFile, mainExe) || sameFile(newFile, oldExe)) {
        say("File " + newFile + " is the installed program itself.");
        return fail();
    }
    // The new program is copied beside the old one first: a copy cut off
    // leaves only a temporary file.
    const std::string temp = copyToTemp(newFile, folder);
    if (temp.empty()) {
        say("Cannot copy " + newFile + " into " + folder + ".");
        return fail();
    }
    if (isFile(mainExe) && !replaceWithCopyOf(mainExe, oldExe, folder)) {
        unlink(temp.c_str());
        say("Cannot keep the old program as " + oldExe + ".");
        return fail();
    }
    say("Trying to update from " + newFile + " to " + mainExe);
    if (std::rename(temp.c_str(), mainExe.c_str()) != 0) {
        unlink(temp.c_str());
        return fail();
    }
    syncFolder(folder);
    if (!answers(mainExe)) {
        const bool restored = isFile(oldExe) && replaceWithCopyOf(oldExe, mainExe, folder);
        say(restored ? "The new program does not start; the previous program was put back."
                     : "The new program does not start, and the previous one could not be put back.");
        if (restored)
            startDetached(mainExe);
        return fail();
    }
    unlink(newFile.c_str());
    if (!programFolder.empty() && !version.empty()) {
        mkdir((programFolder + "/update").c_str(), 0755);
        writeSmallFile(programFolder + "/update/installed-version", version + "\n");
    }
    say("Application updated.");
    startDetached(mainExe);
    return 0;
}
