#include "bendometer/pitch_result_stream.h"

namespace reedwise {

PitchResultStream::PitchResultStream(QObject* parent)
    : QObject(parent) {}

std::shared_ptr<PitchResultStream> PitchResultStream::empty() {
    auto stream = std::make_shared<PitchResultStream>();
    stream->m_closed = true;
    return stream;
}

void PitchResultStream::add(std::optional<double> frequency) {
    if (!m_closed)
        emit resultReceived(frequency);
}

void PitchResultStream::addError(const QString& message) {
    if (!m_closed)
        emit errorReceived(message);
}

void PitchResultStream::close() {
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

} // namespace reedwise
