// The program's command-line options besides "-m": creating the database and --help.
#pragma once

#include <QStringList>
#include <optional>

// Handles the console options; returns the exit code when one was handled,
// nothing when the windowed program should start.
std::optional<int> RunCommandLine(const QStringList &arguments);
// The text --help prints.
QString HelpText();
