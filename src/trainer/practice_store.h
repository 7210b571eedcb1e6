#pragma once

#include "trainer/practice_log.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace reedwise {

// The practice history's database. It lives in a module of its own, opened when the history
// is first opened, so that the program does not load Qt SQL at start.
class PracticeStore {
public:
    virtual ~PracticeStore() = default;

    virtual bool available() const = 0;
    // The last failure's message (one of PracticeLog's source texts); empty when there was none.
    virtual const char* error() const = 0;
    virtual bool record(const AttemptRecord& attempt) = 0;
    // Oldest first; those at one target cell and tuning when cell is given.
    virtual QList<AttemptRecord> attempts(const QString& cell, const QString& tuning) const = 0;
};

// The module's root object.
class PracticeStoreModule {
public:
    // The module's file, in the folder of programModulePath.
    static constexpr char moduleFileName[] = "reedwise_practice.so";

    virtual ~PracticeStoreModule() = default;

    // Opens (creating it and its folder if need be) and migrates the database at path.
    virtual std::unique_ptr<PracticeStore> open(const QString& path) = 0;
};

} // namespace reedwise

// The version follows the interface: a module of another build is refused, not called.
#define REEDWISE_PRACTICE_STORE_IID "io.github.reedwise.PracticeStore/1"
Q_DECLARE_INTERFACE(reedwise::PracticeStoreModule, REEDWISE_PRACTICE_STORE_IID)
