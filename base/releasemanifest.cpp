/*
 * Reads and writes the line-based release manifest and computes SHA-256 sums. Parse splits the
 * text into lines, demands the header, then puts each file line through the helpers here; the
 * first broken rule ends it with false and a reason. The output may be partly filled by then, so
 * use it only after true. Signatures are not checked here, and Sha256 stands apart from Parse,
 * which looks only at the form of a hash.
 */
#include "base/releasemanifest.h"

#include <sodium.h>

#include <cstring>
#include <set>
#include <sstream>

namespace release {

namespace {

struct Name {
    Destination d;
    const char *name;
};
// Both name lookups, and through them Parse and Write, use this table. A new Destination needs a
// row here and a case in fitsPlace, or it is written with an empty name and refused when read.
const Name kNames[] = {
    {Destination::Program, "program"},
    {Destination::Updater, "updater"},
    {Destination::Language, "language"},
    {Destination::Messages, "messages"},
};

bool fail(std::string *why, const std::string &text)
{
    if (why)
        *why = text;
    return false;
}

// Nine digits at most keep the value, up to 999999999, within a 32-bit int.
bool isDigits(const std::string &s)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Splits at the first dot: "1.10" passes, "1.2.3" fails because "2.3" is not all digits, and "1."
// fails on its empty second half.
bool isVersion(const std::string &v)
{
    const auto dot = v.find('.');
    return dot != std::string::npos && isDigits(v.substr(0, dot)) && isDigits(v.substr(dot + 1));
}

bool endsWith(const std::string &s, const char *tail)
{
    const std::size_t n = std::strlen(tail);
    // Strictly longer, so a bare ".ini" with no name before it doesn't count.
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// The local name fits the place: a language file or a message by its
// extension; the program and the updater have fixed names of their own.
bool fitsPlace(const File &f)
{
    const std::string name = LocalName(f);
    switch (f.destination) {
    case Destination::Program:
        return endsWith(name, ".zip");
    case Destination::Updater:
        return true;
    case Destination::Language:
        return endsWith(name, ".ini");
    case Destination::Messages:
        return endsWith(name, ".mes");
    }
    return false;
}

// Keeps empty parts: a doubled or trailing space adds one, and the count checks in Parse then
// refuse the line. There is at least one part even for an empty line, so p[0] exists.
std::vector<std::string> splitSpaces(const std::string &line)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const auto space = line.find(' ', at);
        parts.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos)
            return parts;
        at = space + 1;
    }
}

} // namespace

const char *DestinationName(Destination d)
{
    for (const Name &n : kNames)
        if (n.d == d)
            return n.name;
    return "";
}

bool DestinationFromName(const std::string &name, Destination &out)
{
    for (const Name &n : kNames)
        if (name == n.name) {
            out = n.d;
            return true;
        }
    return false;
}

// Checks part by part: "lng/english.ini" gives "lng" and "english.ini". A leading, doubled or
// trailing slash yields an empty part and fails; a backslash, colon or space fails the character
// test.
bool IsServerPath(const std::string &path)
{
    if (path.empty() || path.size() > 200)
        return false;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
            if (!ok)
                return false;
        }
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string LocalName(const File &file)
{
    const auto slash = file.path.rfind('/');
    return slash == std::string::npos ? file.path : file.path.substr(slash + 1);
}

bool Parse(const std::string &text, Manifest &out, std::string *why)
{
    out = Manifest();
    if (text.size() > kMaxManifestBytes)
        return fail(why, "the manifest is too large");
    std::vector<std::string> lines;
    {
        std::size_t at = 0;
        while (at < text.size()) {
            auto end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            // Without a final newline this steps past the end and stops the loop; with one, no
            // extra empty line is added.
            at = end + 1;
        }
    }
    if (lines.empty() || lines.front() != kHeader)
        return fail(why, "not a release manifest (the first line must be \"" + std::string(kHeader) + "\")");
    std::set<std::string> places;
    bool haveVersion = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (line.empty())
            continue;
        const std::vector<std::string> p = splitSpaces(line);
        if (p[0] == "version" && p.size() == 2) {
            if (haveVersion || !isVersion(p[1]))
                return fail(why, where + "a second or malformed version");
            out.version = p[1];
            haveVersion = true;
            continue;
        }
        if (p[0] != "file" || p.size() != 5)
            return fail(why, where + "unknown line");
        File f;
        if (!DestinationFromName(p[1], f.destination))
            return fail(why, where + "unknown destination \"" + p[1] + "\"");
        // std::stoull throws on text without digits and on overflow; the digit test and the limit
        // of twelve digits rule out both.
        if (p[2].empty() || p[2].size() > 12 || p[2].find_first_not_of("0123456789") != std::string::npos)
            return fail(why, where + "malformed size");
        f.size = std::stoull(p[2]);
        if (f.size > kMaxFileBytes)
            return fail(why, where + "file too large");
        f.sha256 = p[3];
        // Upper-case digits are refused, so the text can be compared directly with what
        // Sha256::hex returns.
        if (f.sha256.size() != 64 || f.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
            return fail(why, where + "malformed SHA-256");
        f.path = p[4];
        if (!IsServerPath(f.path))
            return fail(why, where + "malformed path");
        if (!fitsPlace(f))
            return fail(why, where + "the name does not fit its destination");
        // One file per place: one program, one updater, one file per name.
        const std::string place = f.destination == Destination::Program || f.destination == Destination::Updater
                                      ? std::string(DestinationName(f.destination))
                                      : std::string(DestinationName(f.destination)) + "/" + LocalName(f);
        // Folders on the server don't count: "lng/a.ini" and "lng/new/a.ini" both become
        // "language/a.ini", and the second is refused.
        if (!places.insert(place).second)
            return fail(why, where + "a second file for " + place);
        out.files.push_back(f);
    }
    // The version line may stand anywhere after the header, so its absence shows only at the end.
    if (!haveVersion)
        return fail(why, "no version line");
    if (out.files.empty())
        return fail(why, "no files");
    return true;
}

// Checks nothing itself: Parse accepts the text only if the fields keep its rules. The single
// spaces matter, since splitSpaces counts each one.
std::string Write(const Manifest &m)
{
    std::ostringstream s;
    s << kHeader << "\n"
      << "version " << m.version << "\n";
    for (const File &f : m.files)
        s << "file " << DestinationName(f.destination) << " " << f.size << " " << f.sha256 << " " << f.path << "\n";
    return s.str();
}

// The class holds libsodium's state as raw bytes, so its header needs no sodium.h; the build stops
// if the state outgrows them.
static_assert(sizeof(crypto_hash_sha256_state) <= 256, "state buffer");

Sha256::Sha256()
{
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state *>(m_state));
}

void Sha256::add(const void *bytes, std::size_t n)
{
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state *>(m_state), static_cast<const unsigned char *>(bytes), n);
}

// Finalizing ends the running state, so call this once, after the last add. The 32 digest bytes
// become 64 digits plus the closing zero.
std::string Sha256::hex()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state *>(m_state), digest);
    char out[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(out, sizeof out, digest, sizeof digest);
    return out;
}

} // namespace release
