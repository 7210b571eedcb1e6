#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace reedwise {

// The results of one microphone capture: one value per analysed frame (a frequency in Hz,
// or none when the frame has no pitch), errors, and the end. Once closed it emits nothing.
class PitchResultStream : public QObject {
    Q_OBJECT
public:
    explicit PitchResultStream(QObject* parent = nullptr);

    // A stream that is closed from the start (a capture that was overtaken while starting).
    static std::shared_ptr<PitchResultStream> empty();

    bool isClosed() const { return m_closed; }

    void add(std::optional<double> frequency);
    void addError(const QString& message);
    void close();

signals:
    void resultReceived(std::optional<double> frequency);
    void errorReceived(const QString& message);
    void closed();

private:
    bool m_closed = false;
};

} // namespace reedwise
