// updater NEW_EXECUTABLE
//
// Started by kolvex07 at the end of an update with the path of the new
// executable. Asks the running kolvex07 (the one beside this program) to quit,
// every 500 ms until nothing answers, keeps the old executable as
// "kolvex07_exe.old", moves the new one into place and starts it. On failure
// it says so and waits for Enter, so the message can be read.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

enum class Ask { NotRunning, Asked, Failed };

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
        char answer[16];
        (void)recv(fd, answer, sizeof answer, 0); // "ok\n"; the program may end before answering
    }
    close(fd);
    return result;
}

bool isFile(const std::string &path)
{
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Moves `from` to `to`; across file systems by copying (then removing `from`).
bool moveFile(const std::string &from, const std::string &to)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (out < 0) {
        close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 || write(out, buf, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok) {
        unlink(to.c_str());
        return false;
    }
    unlink(from.c_str());
    return true;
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

} // namespace

int main(int argc, char **argv)
{
    const std::string newFile = argc > 1 ? argv[1] : "";
    const std::string folder = ownFolder();
    const std::string mainExe = folder + "/" + kMainName;
    const std::string oldExe = folder + "/" + kOldName;
    const std::string socket = socketPath(folder);

    // Wait for the main program to end.
    for (;;) {
        int error = 0;
        const Ask a = askToQuit(socket, &error);
        if (a == Ask::Asked)
            say("Application terminated.");
        else if (a == Ask::Failed)
            say("Application NOT terminated (" + std::to_string(error) + ").");
        else
            say("Application not running.");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (a == Ask::NotRunning)
            break;
    }

    bool ok = false;
    if (!isFile(newFile)) {
        say("File " + newFile + " not found.");
    } else if (std::rename(mainExe.c_str(), oldExe.c_str()) == 0) {
        say("Trying to update from " + newFile + " to " + mainExe);
        if (moveFile(newFile, mainExe)) {
            struct stat st{};
            if (stat(mainExe.c_str(), &st) == 0)
                chmod(mainExe.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IXUSR | S_IXGRP | S_IXOTH);
            ok = true;
        } else {
            // The new file could not be put in place: the old program goes
            // back, so the shop can still start it.
            std::rename(oldExe.c_str(), mainExe.c_str());
        }
    }

    if (ok) {
        say("Application updated.");
        startDetached(mainExe);
        return 0;
    }
    say("Error updating application.");
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
    return 1;
}
