#pragma once

#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <optional>

namespace reedwise {

// The largest upright 3:4 rectangle that fits the bounds, at most 540 x 720.
QSizeF defaultWindowSize(const QRectF& bounds);

// A saved size is used only when it is a list of exactly two finite numbers above zero.
std::optional<QSizeF> parseSavedWindowSize(const QVariant& saved);

// The window frame: the saved size clamped to the bounds (else the default), centred in them.
QRectF initialWindowFrame(const QRectF& bounds, const QVariant& saved);

} // namespace reedwise
