#pragma once

#include "trainer/practice_store.h"

namespace reedwise {

// The practice history in SQLite, written one transaction per attempt in WAL mode.
class SqlPracticeStore : public PracticeStore {
public:
    explicit SqlPracticeStore(const QString& path);
    ~SqlPracticeStore() override;
    SqlPracticeStore(const SqlPracticeStore&) = delete;
    SqlPracticeStore& operator=(const SqlPracticeStore&) = delete;

    bool available() const override { return m_available; }
    const char* error() const override { return m_error; }
    bool record(const AttemptRecord& attempt) override;
    QList<AttemptRecord> attempts(const QString& cell, const QString& tuning) const override;

private:
    bool open();
    bool migrate(int version);
    void fail(const char* message) const;

    QString m_path;
    QString m_connection;
    bool m_available = false;
    mutable const char* m_error = "";
};

} // namespace reedwise
