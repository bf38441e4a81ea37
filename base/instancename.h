// Where a running copy of the program listens: a local socket
// "TZelmanto-<hash>" in the user's runtime folder, where <hash> is the 64-bit
// FNV-1a hash (16 hex digits) of the program folder's canonical path. The
// program listens there (app/instancesocket.h); the update asks every copy
// there before it hands over to `updater`, and tells `updater` the names.
#pragma once

#include <QString>

// 16 lower-case hex digits naming a program folder's socket.
QString InstanceSocketFolderHash(const QString &folder);
// The user's runtime folder as Qt finds it: $XDG_RUNTIME_DIR, else
// /tmp/runtime-<user name> (made when missing).
QString InstanceRuntimeFolder();
// The socket of the program in programFolder (this program's folder when empty).
QString InstanceSocketPath(const QString &programFolder = QString());
// The prefix of every copy's socket name in the runtime folder.
inline constexpr const char *kInstanceSocketPrefix = "TZelmanto-";
