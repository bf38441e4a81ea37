// Files a process makes under a name of its own ("<name>.<step>-<pid>") and
// puts in place or removes when it is done: one killed half-way leaves its file
// behind, and the next start removes it once that process has ended.
#pragma once

#include <QString>

// Whether a process with this id runs (a zombie counts as ended).
bool ProcessRuns(qint64 pid);

// The name of such a file for this process: base + marker + "-" + pid.
QString OwnedFileName(const QString &base, const QString &marker);

// Removes base + marker + "-<pid>" files and folders whose process has ended;
// those of running processes (another copy creating or restoring right now)
// stay. Returns how many were removed.
int RemoveLeftoversOfEndedProcesses(const QString &base, const QString &marker);
