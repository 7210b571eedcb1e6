#include "bendometer/bendometer.h"
#include "l10n/app_strings.h"
#include "platform/audio_engine.h"
#include "platform/engine_microphone_recorder.h"
#include "support/wait_task.h"

#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

// Runs against a sound server address that does not exist: the machine has no input device.
class TestBendometerNoDevice : public QObject {
    Q_OBJECT
private slots:
    void startReportsTheMissingDevice();
};

void TestBendometerNoDevice::startReportsTheMissingDevice() {
    Bendometer meter(
        std::make_unique<MicrophonePitchInput>([engine = std::make_shared<AudioEngine>()] {
            return std::make_unique<EngineMicrophoneRecorder>(engine);
        }));
    waitTask(meter.start());
    QCOMPARE(uiText(QLocale(QLocale::Russian, QLocale::Russia), meter.error()),
             QStringLiteral("Не удалось включить микрофон. Проверьте доступ и устройство ввода."));
    QCOMPARE(meter.state(), BendometerState::idle);
    // Trying again gives the same answer, not a stuck state.
    waitTask(meter.start());
    QCOMPARE(meter.error(), Bendometer::startFailedMessage);
    QCOMPARE(meter.state(), BendometerState::idle);
}

QTEST_GUILESS_MAIN(TestBendometerNoDevice)
#include "test_bendometer_no_device.moc"
