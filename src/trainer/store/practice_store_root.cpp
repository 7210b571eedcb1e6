/*
 * Creates the SQLite store for the module's caller; a failed opening is kept in the store, not
 * returned as null.
 */
#include "trainer/store/practice_store_root.h"

#include "trainer/store/sql_practice_store.h"

namespace reedwise {

std::unique_ptr<PracticeStore> PracticeStoreRoot::open(const QString& path) {
    return std::make_unique<SqlPracticeStore>(path);
}

} // namespace reedwise
