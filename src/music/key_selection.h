#pragma once

namespace reedwise {

// Harp key (pitch class, 0 = C) and position (1..12); the melody key follows.
// The with-operations do not validate: producers keep both fields in range.
class KeySelection {
public:
    constexpr KeySelection() = default;
    constexpr KeySelection(int harpKey, int position)
        : m_harpKey(harpKey)
        , m_position(position) {}

    constexpr int harpKey() const { return m_harpKey; }
    constexpr int position() const { return m_position; }
    int melodyKey() const;

    KeySelection withHarpKey(int key) const;
    KeySelection withPosition(int position) const;
    KeySelection withMelodyKey(int key) const;

    constexpr bool operator==(const KeySelection&) const = default;

private:
    int m_harpKey = 0;
    int m_position = 1;
};

} // namespace reedwise
