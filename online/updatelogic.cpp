/*
 * Makes the decisions around an update that need no network access: comparing versions, cutting
 * the message list to its new part, checking downloaded bytes and unpacking an archive. Downloaded
 * data is tested either by size and SHA-256 against a manifest entry or by an Ed25519 signature,
 * and unpacked entries must pass the bare file name rule. The functions share no state. Only
 * ApplyInstalledVersion changes the settings, and it consumes the file it reads.
 */
#include "online/updatelogic.h"

#include "base/applog.h"
#include "base/programfolder.h"
#include "base/settings.h"
#include "base/smallfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>
#include <zip.h>

bool SplitVersion(const QString &text, VersionNumbers &out)
{
    // Cleared before any check, so a refused text leaves 0.0 in `out` and not an older value.
    out = {};
    if (text.isEmpty())
        return true;
    // "1.12" splits into "1" and "12". "1.2.3" splits into "1.2" and "3" and is refused, because
    // "1.2" is not a whole number.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    bool okMajor = false, okMinor = false;
    const int major = text.left(dot).toInt(&okMajor);
    const int minor = text.mid(dot + 1).toInt(&okMinor);
    if (!okMajor || !okMinor)
        return false;
    out = {major, minor};
    return true;
}

bool IsNewerVersion(const VersionNumbers &installed, const VersionNumbers &server)
{
    return installed.major < server.major || (installed.major == server.major && installed.minor < server.minor);
}

QStringList MessagesToFetch(const QStringList &sections, int stored, int serverCount)
{
    QStringList out;
    if (stored >= serverCount || sections.size() <= 1)
        return out;
    // With 3 stored, 5 on the server and 10 sections, min(2, 9) gives positions 1 and 2. The
    // section count limits it when the server claims more messages than the list holds.
    const qsizetype last = std::min<qsizetype>(qsizetype(serverCount) - stored, sections.size() - 1);
    for (qsizetype i = 1; i <= last; ++i)
        out << sections.at(i);
    return out;
}

bool IsBareFileName(const QString &name)
{
    // The ".." test looks at the whole name, so "a..b" is refused as well.
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

QString UnpackedExecutableName(const QString &archiveName)
{
    const qsizetype dot = archiveName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 also counts as no name: ".zip" would leave an empty one.
    if (dot <= 0)
        return QString();
    return archiveName.left(dot);
}

namespace {

bool fromBase64(const QByteArray &text, unsigned char *out, size_t n)
{
    // Trimming lets a text end in a line break; any other stray character aborts the decoding. The
    // decoded length must be exactly `n`, as the caller's buffer is used in full.
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || size_t(r.decoded.size()) != n)
        return false;
    memcpy(out, r.decoded.constData(), n);
    return true;
}

} // namespace

bool VerifySignature(const QByteArray &data, const QByteArray &signatureText, const QByteArray &publicKeyText)
{
    // sodium_init gives 1 when the library is already initialised, so only a negative value is a
    // failure.
    if (sodium_init() < 0)
        return false;
    unsigned char sig[crypto_sign_BYTES];
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    if (!fromBase64(signatureText, sig, sizeof sig) || !fromBase64(publicKeyText, pk, sizeof pk))
        return false;
    return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()), pk) == 0;
}

bool UnpackArchive(const QString &archive, const QString &folder, QString *error, const QString &only)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return fail(QStringLiteral("not a ZIP archive"));
    const zip_int64_t count = zip_get_num_entries(z, 0);
    bool ok = true;
    QString why;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (!IsBareFileName(name) || (!only.isEmpty() && name != only))
            continue; // folders and paths: never outside `folder`
        // The declared size refuses a big entry before anything is written. It may be absent or
        // wrong, so the bytes are counted again while unpacking.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(MaxDownloadBytes)) {
            ok = false;
            why = QStringLiteral("%1 is too large").arg(name);
            break;
        }
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            ok = false;
            why = QStringLiteral("cannot read %1").arg(name);
            break;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit. Every exit
        // without a commit leaves an existing file as it was.
        QSaveFile out(QDir(folder).filePath(name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(f);
            ok = false;
            why = QStringLiteral("cannot write %1").arg(name);
            break;
        }
        char buf[65536];
        zip_int64_t n;
        qint64 total = 0;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
            total += n;
            if (total > MaxDownloadBytes || out.write(buf, n) != n) {
                // Marks the entry as failed, so that the test below skips the commit.
                n = -1;
                break;
            }
        }
        zip_fclose(f);
        if (n < 0 || !out.commit()) {
            ok = false;
            why = QStringLiteral("cannot unpack %1").arg(name);
        }
    }
    zip_close(z);
    return ok || fail(why);
}

bool MatchesManifest(const QByteArray &data, const release::File &file, QString *why, std::atomic<int> *progress)
{
    if (quint64(data.size()) != file.size) {
        if (why)
            *why = QStringLiteral("%1: %2 bytes, the manifest says %3").arg(QString::fromStdString(file.path)).arg(data.size()).arg(file.size);
        return false;
    }
    release::Sha256 sha;
    // Hashing in 1 MiB pieces lets the progress move: 2.5 MiB reports 40, 80 and 100.
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype at = 0; at < data.size(); at += piece) {
        sha.add(data.constData() + at, size_t(std::min(piece, data.size() - at)));
        if (progress)
            progress->store(int((at + piece >= data.size() ? data.size() : at + piece) * 100 / data.size()));
    }
    // Empty data never enters the loop, so 100 is set here.
    if (progress)
        progress->store(100);
    if (sha.hex() != file.sha256) {
        if (why)
            *why = QStringLiteral("%1: the SHA-256 differs from the manifest").arg(QString::fromStdString(file.path));
        return false;
    }
    return true;
}

QString InstalledVersionFile()
{
    return ProgramPath(QStringLiteral("update/installed-version"));
}

bool ApplyInstalledVersion()
{
    QByteArray bytes;
    QString why;
    const SmallFileRead r = ReadSmallFile(InstalledVersionFile(), &bytes, &why, 255);
    if (r == SmallFileRead::Missing)
        return false;
    // Removed before the text is judged, so an unusable file is not met again at the next start.
    QFile::remove(InstalledVersionFile());
    const QString text = QString::fromUtf8(bytes).trimmed();
    VersionNumbers v;
    // SplitVersion accepts an empty text as 0.0, so emptiness is tested separately; otherwise a
    // blank file would overwrite the version.
    if (r != SmallFileRead::Read || text.isEmpty() || !SplitVersion(text, v) || !text.contains(QLatin1Char('.'))) {
        AppendLog(QStringLiteral("The version left by updater was not taken: %1").arg(why.isEmpty() ? text : why));
        return false;
    }
    Settings.Version = text;
    SaveProgramSettings();
    return true;
}
