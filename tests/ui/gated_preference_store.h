#pragma once

#include "settings/fake_preference_store.h"

#include <QCoroSignal>
#include <QObject>

namespace reedwise::test {

// Holds obtain() until the test opens the gate; then behaves as the fake store.
class StoreGate : public QObject {
    Q_OBJECT
public:
    bool closed = false;
    void open() {
        closed = false;
        emit opened();
    }

signals:
    void opened();
};

class GatedPreferenceStore final : public PreferenceStore {
public:
    GatedPreferenceStore(std::shared_ptr<FakeStoreState> state, std::shared_ptr<StoreGate> gate)
        : m_store(std::move(state))
        , m_gate(std::move(gate)) {}

    QCoro::Task<void> obtain() override {
        const std::shared_ptr<StoreGate> gate = m_gate;
        if (gate->closed) {
            co_await qCoro(gate.get(), &StoreGate::opened);
        }
        co_await m_store.obtain();
    }
    std::optional<QString> readText(const QString& key) override { return m_store.readText(key); }
    QCoro::Task<bool> writeText(const QString& key, const QString& text) override {
        return m_store.writeText(key, text);
    }

private:
    FakePreferenceStore m_store;
    std::shared_ptr<StoreGate> m_gate;
};

} // namespace reedwise::test
