#include "data/writeunit.h"

#include "base/dialogs.h"
#include "data/datamodule_main.h"
#include "data/fbclient.h"

WriteGuard::WriteGuard(TDataModule_main &main) : m_main(main)
{
    m_main.StartTransaction();
}

WriteGuard::~WriteGuard()
{
    if (!m_done)
        m_main.RollbackWork();
}

void WriteGuard::commit()
{
    m_main.CommitWork();
    m_done = true;
}

QString &DuplicateIdMessage()
{
    static QString text = QStringLiteral(
        "Záznam se nepodařilo uložit, protože jiná kopie programu právě uložila záznam se stejným číslem. "
        "Nic nebylo zapsáno; zkuste to prosím znovu.");
    return text;
}

QString &RecordDeletedMessage()
{
    static QString text = QStringLiteral(
        "Záznam mezitím smazala jiná kopie programu, změny nebyly uloženy. Hodnoty zůstávají v okně.");
    return text;
}

bool RunWrite(TDataModule_main &main, const std::function<void()> &unit)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            WriteGuard guard(main);
            unit();
            guard.commit();
            return true;
        } catch (const db::DbError &e) {
            // The guard has rolled everything back and closed the queries, so the
            // next attempt reads the identifiers afresh.
            if (!e.isUniqueViolation())
                throw;
        }
    }
    ShowError(DuplicateIdMessage());
    return false;
}
