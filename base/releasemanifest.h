// The release manifest: the one file of an update that the publisher signs.
// It names the release's version and, for every file, its path on the server
// below "update/", where it goes (one of a fixed set of places this program
// knows), its size and its SHA-256. The program checks the signature before it
// downloads anything and every file against its size and hash before it puts
// the file anywhere; kolvex-sign writes and checks the same text. Plain C++,
// so that kolvex-sign shares it without Qt.
//
//   kolvex07 release manifest 1
//   version 1.10
//   file program 1234567 <64 hex digits> kolvex07.zip
//   file language 20480 <64 hex digits> lng/english.ini
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace release {

// Where a file of a release goes. Nothing else can be named: never
// settings.ini, update.pub, the database or anything outside the program.
enum class Destination {
    Program,  // a ZIP archive holding the new executable "kolvex07"
    Updater,  // the swap program "updater" beside the executable
    Language, // a language file into lng/ (name ends ".ini")
    Messages, // a news message into messages/ (name ends ".mes")
};

inline constexpr const char *kHeader = "kolvex07 release manifest 1";
// The largest file of a release.
inline constexpr std::uint64_t kMaxFileBytes = 200ull * 1024 * 1024;
// The largest manifest read.
inline constexpr std::uint64_t kMaxManifestBytes = 64 * 1024;

struct File {
    Destination destination = Destination::Program;
    std::string path; // below "update/" on the server
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits
};

struct Manifest {
    std::string version; // "major.minor"
    std::vector<File> files;
};

const char *DestinationName(Destination d);
bool DestinationFromName(const std::string &name, Destination &out);

// A file's path on the server: "/"-separated parts of letters, digits and
// "._-", none empty, "." or "..", not starting with "/"; at most 200 characters.
bool IsServerPath(const std::string &path);
// The name the file gets in its place: the last part of its path.
std::string LocalName(const File &file);

// Reads a manifest. False, with a short English reason in `why`, when any
// line is not as described above: an unknown line or destination, a version
// that is not two whole numbers, a bad path, size or hash, a local name that
// does not fit its place, two files for one place, or no files at all.
bool Parse(const std::string &text, Manifest &out, std::string *why = nullptr);
// The manifest's text as Parse reads it.
std::string Write(const Manifest &manifest);

// SHA-256 of bytes fed in pieces, as 64 lower-case hex digits.
class Sha256 {
public:
    Sha256();
    void add(const void *bytes, std::size_t n);
    std::string hex();

private:
    alignas(16) unsigned char m_state[256];
};

} // namespace release
