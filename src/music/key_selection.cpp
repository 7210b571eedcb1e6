#include "music/key_selection.h"

#include "music/theory.h"

namespace reedwise {

int KeySelection::melodyKey() const {
    return floorMod(m_harpKey + 7 * (m_position - 1), 12);
}

KeySelection KeySelection::withHarpKey(int key) const {
    return {key, m_position};
}

KeySelection KeySelection::withPosition(int position) const {
    return {m_harpKey, position};
}

KeySelection KeySelection::withMelodyKey(int key) const {
    // 7 is its own inverse mod 12, so stepping by fifths inverts melodyKey.
    return {m_harpKey, floorMod((key - m_harpKey) * 7, 12) + 1};
}

} // namespace reedwise
