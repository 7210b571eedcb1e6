#include "host/text_zoom.h"

#include "platform/qt_settings_file.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

double snapped(double factor) {
    const double steps = std::round(factor / TextZoom::step);
    return std::clamp(steps * TextZoom::step, TextZoom::minimum, TextZoom::maximum);
}

} // namespace

TextZoom::TextZoom(QWidget* window)
    : QObject(window)
    , m_factor(parse(QSettings().value(QLatin1String(settingsKey)))) {
    const auto add = [window, this](const QKeySequence& keys, void (TextZoom::*action)()) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), &TextZoom::zoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), &TextZoom::zoomIn);
    add(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)),
        &TextZoom::zoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), &TextZoom::zoomOut);
    add(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)),
        &TextZoom::zoomOut);
    add(QKeySequence(Qt::CTRL | Qt::Key_0), &TextZoom::reset);
    add(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)),
        &TextZoom::reset);
    if (m_factor != minimum) {
        apply();
    }
}

double TextZoom::parse(const QVariant& stored) {
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < minimum || value > maximum) {
        return minimum;
    }
    return snapped(value);
}

void TextZoom::setFactor(double factor) {
    const double next = snapped(factor);
    if (next == m_factor) {
        return;
    }
    m_factor = next;
    apply();
    QtSettingsFile(QSettings().fileName())
        .writeValue(QLatin1String(settingsKey), m_factor, QtSettingsFile::OnDamage::setAside);
    emit factorChanged(m_factor);
}

void TextZoom::apply() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * m_factor);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(int(std::lround(font.pixelSize() * m_factor)));
    }
    QApplication::setFont(font);
}

} // namespace reedwise
