// The rules of the update check and download that need no window: version
// numbers, which news messages to fetch, safe local file names, the signature
// check of program files and unpacking the packed executable.
#pragma once

#include "base/releasemanifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// A version text "major.minor", both whole numbers (1.12).
struct VersionNumbers {
    int major = 0;
    int minor = 0;
};

// Splits `text` at its last ".". An empty text gives 0.0; a text without "."
// or with a part that is not a whole number gives false.
bool SplitVersion(const QString &text, VersionNumbers &out);
// The server's version is newer: a higher major, or the same major and a
// higher minor (1.10 is newer than 1.9, 1.99 older than 2.0).
bool IsNewerVersion(const VersionNumbers &installed, const VersionNumbers &server);

// The message list's sections to fetch: positions 1 to N − n of the list
// (position 0 is the section "count"), as far as the list goes. Nothing when
// the list has only its "count" section or nothing is new.
QStringList MessagesToFetch(const QStringList &sections, int stored, int serverCount);

// A SaveAs value usable as a file name inside its folder: not empty, no
// folder separator, no drive, not "." or "..", no "..", at most 255 characters.
bool IsBareFileName(const QString &name);

// The name of the executable unpacked from a packed one saved as
// `archiveName`: the name without its last extension ("kolvex07.zip" ->
// "kolvex07"). Empty when that leaves no name or the same name.
QString UnpackedExecutableName(const QString &archiveName);

// Whether `signatureText` (base64 of an Ed25519 detached signature, as
// kolvex-sign writes it) signs `data` under `publicKeyText` (base64 of the
// publisher's public key).
bool VerifySignature(const QByteArray &data, const QByteArray &signatureText, const QByteArray &publicKeyText);

// Extracts the files of a ZIP archive into `folder` (existing files of the
// same name are replaced). Only entries with bare file names are taken, and
// only the entry `only` when that is given; folders and names with a path
// are skipped. False, with `error`, when the archive cannot be read or a
// file cannot be written.
bool UnpackArchive(const QString &archive, const QString &folder, QString *error = nullptr, const QString &only = QString());

// The largest file the program downloads.
inline constexpr qint64 MaxDownloadBytes = qint64(release::kMaxFileBytes);

// Whether `data` is the manifest's file: its size and SHA-256. `progress`
// (when given) goes from 0 to 100 as the bytes are hashed; `why` gets a short
// English reason when not.
bool MatchesManifest(const QByteArray &data, const release::File &file, QString *why = nullptr, std::atomic<int> *progress = nullptr);

// The file in which `updater` leaves the version it installed and started;
// the program takes it into its settings at the next start.
QString InstalledVersionFile();
// Takes the version `updater` left into [Application] Version and removes
// the file. False when there was none (or not a version).
bool ApplyInstalledVersion();
