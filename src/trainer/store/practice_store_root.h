#pragma once

#include "trainer/practice_store.h"

#include <QObject>

namespace reedwise {

// The practice history module's root object: opens SQLite stores.
class PracticeStoreRoot : public QObject, public PracticeStoreModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID REEDWISE_PRACTICE_STORE_IID)
    Q_INTERFACES(reedwise::PracticeStoreModule)
public:
    std::unique_ptr<PracticeStore> open(const QString& path) override;
};

} // namespace reedwise
