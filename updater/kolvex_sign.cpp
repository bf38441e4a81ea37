// kolvex-sign: the publisher's signing tool for the update server.
//
//   kolvex-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE
//       makes a new Ed25519 key pair; the public key file ships beside the
//       program as "update.pub", the secret key stays with the publisher.
//   kolvex-sign manifest SECRET_KEY_FILE UPDATE_FOLDER VERSION PLACE=PATH...
//       writes UPDATE_FOLDER/manifest.txt, the release's version and for each
//       file (PATH below UPDATE_FOLDER) where it goes, its size and SHA-256,
//       and signs it into UPDATE_FOLDER/manifest.txt.sig. PLACE is one of
//       program (a ZIP holding the executable "kolvex07"), updater, language,
//       messages.
//   kolvex-sign check PUBLIC_KEY_FILE UPDATE_FOLDER
//       checks the manifest's signature, and every file against its size and
//       SHA-256, as the program does; prints the manifest.
//   kolvex-sign sign SECRET_KEY_FILE FILE...
//       writes FILE.sig beside each FILE: a detached signature.
//   kolvex-sign verify PUBLIC_KEY_FILE FILE...
//       checks FILE.sig.
//
// Keys and signatures are single lines of base64 text.
#include "base/releasemanifest.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool readFile(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces an existing file. The mode is set by chmod after writing, so the umask does not narrow
// it.
bool writeFile(const std::string &path, const std::string &text, mode_t mode)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the returned state.
    out.close();
    chmod(path.c_str(), mode);
    return bool(out);
}

std::string toBase64(const unsigned char *bytes, size_t n)
{
    // The encoded length counts the terminating NUL, which the resize cuts off again. A 64-byte
    // signature needs 89 characters here, leaves 88 of base64, and gets a newline in place of the
    // NUL.
    std::string s(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(s.data(), s.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL);
    s.resize(s.find('\0'));
    return s + "\n";
}

// Reads a base64 file of exactly `n` bytes.
bool readBase64(const std::string &path, unsigned char *bytes, size_t n)
{
    std::string text;
    if (!readFile(path, text))
        return false;
    size_t len = 0;
    // Whitespace is skipped, which admits the newline toBase64 adds. Too much data overflows the n
    // bytes and fails, other trailing characters fail because no end pointer is given, and too
    // little is caught by len == n. A 32-byte public key is thus refused where a 64-byte secret
    // key is wanted.
    return sodium_base642bin(bytes, n, text.data(), text.size(), " \r\n\t", &len, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 && len == n;
}

// Size and SHA-256 of a file, read in pieces.
bool hashFile(const std::string &path, std::uint64_t &size, std::string &hex)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    release::Sha256 sha;
    std::vector<char> buf(1 << 16);
    size = 0;
    // The last short read puts the stream in a failed state but still delivers bytes, so gcount()
    // decides, not the state. A file of 70000 bytes comes as 65536 and then 4464, after which the
    // loop ends.
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        sha.add(buf.data(), std::size_t(n));
        size += std::uint64_t(n);
    }
    // Reaching the end sets only the eof and fail bits; bad() singles out a real read error, so a
    // partly read file yields no hash.
    if (in.bad())
        return false;
    hex = sha.hex();
    return true;
}

// Collects and hashes the files, checks the text, signs it and only then writes, so a wrong
// argument or an unreadable file leaves the folder's manifest untouched. Returns 2 for a malformed
// PLACE=PATH and 1 for other failures.
int makeManifest(const std::string &secretFile, const std::string &folder, const std::string &version, int count, char **places)
{
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (!readBase64(secretFile, sk, sizeof sk)) {
        std::cerr << "kolvex-sign: " << secretFile << " is not a secret key file\n";
        return 1;
    }
    release::Manifest m;
    m.version = version;
    for (int i = 0; i < count; ++i) {
        const std::string arg = places[i];
        // The first '=' divides the argument, so a path may contain more of them:
        // "language=a=b.txt" gives the place language and the path a=b.txt.
        const auto eq = arg.find('=');
        release::File f;
        if (eq == std::string::npos || !release::DestinationFromName(arg.substr(0, eq), f.destination)) {
            std::cerr << "kolvex-sign: " << arg << ": expected PLACE=PATH, PLACE one of program, updater, language, messages\n";
            return 2;
        }
        f.path = arg.substr(eq + 1);
        if (!hashFile(folder + "/" + f.path, f.size, f.sha256)) {
            std::cerr << "kolvex-sign: cannot read " << folder << "/" << f.path << "\n";
            return 1;
        }
        m.files.push_back(f);
    }
    // What is written must read back: the program parses it by the same rules.
    const std::string text = release::Write(m);
    release::Manifest check;
    std::string why;
    if (!release::Parse(text, check, &why)) {
        std::cerr << "kolvex-sign: the manifest would be refused: " << why << "\n";
        return 1;
    }
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers exactly these bytes, and writeFile stores them in binary mode; even a
    // changed line ending would make the check fail.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(text.data()), text.size(), sk);
    sodium_memzero(sk, sizeof sk);
    const std::string path = folder + "/manifest.txt";
    if (!writeFile(path, text, 0644) || !writeFile(path + ".sig", toBase64(sig, sizeof sig), 0644)) {
        std::cerr << "kolvex-sign: cannot write " << path << "\n";
        return 1;
    }
    std::cout << text;
    return 0;
}

int checkManifest(const std::string &publicFile, const std::string &folder)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    if (!readBase64(publicFile, pk, sizeof pk)) {
        std::cerr << "kolvex-sign: " << publicFile << " is not a public key file\n";
        return 1;
    }
    const std::string path = folder + "/manifest.txt";
    std::string text;
    unsigned char sig[crypto_sign_BYTES];
    if (!readFile(path, text)) {
        std::cerr << "kolvex-sign: cannot read " << path << "\n";
        return 1;
    }
    // The signature is checked on the raw text before Parse sees it. A missing or malformed .sig
    // file counts as a bad signature, and the order of the two tests ensures that sig is filled
    // before it is used.
    if (!readBase64(path + ".sig", sig, sizeof sig)
        || crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char *>(text.data()), text.size(), pk) != 0) {
        std::cout << path << ": BAD signature\n";
        return 1;
    }
    release::Manifest m;
    std::string why;
    if (!release::Parse(text, m, &why)) {
        std::cout << path << ": refused: " << why << "\n";
        return 1;
    }
    std::cout << path << ": good signature, version " << m.version << "\n";
    int failures = 0;
    // Goes on after a mismatch, so one run reports on every file in the manifest.
    for (const release::File &f : m.files) {
        std::uint64_t size = 0;
        std::string hex;
        // A file that cannot be read is reported as differing, just like one with a wrong size or
        // hash.
        const bool good = hashFile(folder + "/" + f.path, size, hex) && size == f.size && hex == f.sha256;
        std::cout << f.path << " (" << release::DestinationName(f.destination) << "): " << (good ? "good\n" : "DIFFERS from the manifest\n");
        if (!good)
            ++failures;
    }
    return failures ? 1 : 0;
}

// Returns 2, so a caller can tell a wrong command line from the 1 of a failed operation.
int usage()
{
    std::cerr << "usage: kolvex-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
                 "       kolvex-sign manifest SECRET_KEY_FILE UPDATE_FOLDER VERSION PLACE=PATH...\n"
                 "       kolvex-sign check PUBLIC_KEY_FILE UPDATE_FOLDER\n"
                 "       kolvex-sign sign SECRET_KEY_FILE FILE...\n"
                 "       kolvex-sign verify PUBLIC_KEY_FILE FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // sodium_init has to succeed before the other libsodium calls. The argument count makes
    // argv[1] and argv[2] present for the code below.
    if (sodium_init() < 0 || argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen" && argc == 4) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        // The public key is written only if the secret key was, and only the secret file is
        // limited to its owner.
        const bool ok = writeFile(argv[2], toBase64(sk, sizeof sk), 0600) && writeFile(argv[3], toBase64(pk, sizeof pk), 0644);
        // Comes before the test of ok, so the buffer is cleared whether or not the files were
        // written.
        sodium_memzero(sk, sizeof sk);
        if (!ok) {
            std::cerr << "kolvex-sign: cannot write the key files\n";
            return 1;
        }
        return 0;
    }
    // argc counts the program name, so 6 means at least one PLACE=PATH. With two of them argc is
    // 7, and makeManifest gets a count of 2 starting at argv[5].
    if (command == "manifest" && argc >= 6)
        return makeManifest(argv[2], argv[3], argv[4], argc - 5, argv + 5);
    if (command == "check" && argc == 4)
        return checkManifest(argv[2], argv[3]);
    if ((command == "sign" || command == "verify") && argc >= 4) {
        const bool sign = command == "sign";
        // Signing and verifying share the loop below; the key's length follows the command, so
        // readBase64 refuses a key of the other kind.
        std::vector<unsigned char> key(sign ? crypto_sign_SECRETKEYBYTES : crypto_sign_PUBLICKEYBYTES);
        if (!readBase64(argv[2], key.data(), key.size())) {
            std::cerr << "kolvex-sign: " << argv[2] << " is not a " << (sign ? "secret" : "public") << " key file\n";
            return 1;
        }
        int failures = 0;
        for (int i = 3; i < argc; ++i) {
            std::string data;
            if (!readFile(argv[i], data)) {
                std::cerr << "kolvex-sign: cannot read " << argv[i] << "\n";
                ++failures;
                // One unreadable file counts as a failure but does not keep the remaining ones
                // from being handled.
                continue;
            }
            const std::string sigPath = std::string(argv[i]) + ".sig";
            unsigned char sig[crypto_sign_BYTES];
            if (sign) {
                crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(data.data()), data.size(), key.data());
                if (!writeFile(sigPath, toBase64(sig, sizeof sig), 0644)) {
                    std::cerr << "kolvex-sign: cannot write " << sigPath << "\n";
                    ++failures;
                }
            } else {
                // A missing or malformed .sig file also comes out as a bad signature, without
                // reaching the verification.
                const bool good = readBase64(sigPath, sig, sizeof sig)
                                  && crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char *>(data.data()),
                                                                 data.size(), key.data()) == 0;
                std::cout << argv[i] << (good ? ": good signature\n" : ": BAD signature\n");
                if (!good)
                    ++failures;
            }
        }
        sodium_memzero(key.data(), key.size());
        // The count is reduced to 1 because an exit status keeps only its low 8 bits: 256 failures
        // would otherwise read as success.
        return failures ? 1 : 0;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return usage();
}
