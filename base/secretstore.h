// The desktop's secret store (the Secret Service that GNOME and others run,
// KWallet) through QtKeychain. Every call waits for the store's answer,
// running an event loop meanwhile; where no store runs it fails at once.
#pragma once

#include <QString>
#include <optional>

// Stores the secret under the key; false, with the reason, when no store runs
// or it refused.
bool StoreSecret(const QString &key, const QString &secret, QString *error = nullptr);
// The secret stored under the key; none when nothing is stored or no store runs.
std::optional<QString> ReadSecret(const QString &key, QString *error = nullptr);
// Removes the secret; true when it is gone.
bool DeleteSecret(const QString &key);
