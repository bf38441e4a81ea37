// kolvex-sign: the publisher's signing tool for the update server.
//
//   kolvex-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE
//       makes a new Ed25519 key pair; the public key file ships beside the
//       program as "update.pub", the secret key stays with the publisher.
//   kolvex-sign sign SECRET_KEY_FILE FILE...
//       writes FILE.sig beside each FILE: the detached signature that the
//       program checks before it installs FILE.
//   kolvex-sign verify PUBLIC_KEY_FILE FILE...
//       checks FILE.sig as the program does.
//
// Keys and signatures are single lines of base64 text.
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

bool writeFile(const std::string &path, const std::string &text, mode_t mode)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text;
    out.close();
    chmod(path.c_str(), mode);
    return bool(out);
}

std::string toBase64(const unsigned char *bytes, size_t n)
{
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
    return sodium_base642bin(bytes, n, text.data(), text.size(), " \r\n\t", &len, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 && len == n;
}

int usage()
{
    std::cerr << "usage: kolvex-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
                 "       kolvex-sign sign SECRET_KEY_FILE FILE...\n"
                 "       kolvex-sign verify PUBLIC_KEY_FILE FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0 || argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen" && argc == 4) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const bool ok = writeFile(argv[2], toBase64(sk, sizeof sk), 0600) && writeFile(argv[3], toBase64(pk, sizeof pk), 0644);
        sodium_memzero(sk, sizeof sk);
        if (!ok) {
            std::cerr << "kolvex-sign: cannot write the key files\n";
            return 1;
        }
        return 0;
    }
    if ((command == "sign" || command == "verify") && argc >= 4) {
        const bool sign = command == "sign";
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
                const bool good = readBase64(sigPath, sig, sizeof sig)
                                  && crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char *>(data.data()),
                                                                 data.size(), key.data()) == 0;
                std::cout << argv[i] << (good ? ": good signature\n" : ": BAD signature\n");
                if (!good)
                    ++failures;
            }
        }
        sodium_memzero(key.data(), key.size());
        return failures ? 1 : 0;
    }
    return usage();
}
