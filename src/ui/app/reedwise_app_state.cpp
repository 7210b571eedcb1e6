#include "ui/app/reedwise_app_state.h"

namespace reedwise {

ReedwiseAppState::ReedwiseAppState(QObject* parent)
    : QObject(parent) {}

ReedwiseAppState::ReedwiseAppState(InterfaceLanguage::PreferredLanguages preferredLanguages,
                                   QObject* parent)
    : QObject(parent)
    , m_language(std::move(preferredLanguages)) {}

void ReedwiseAppState::setLanguage(AppLanguage language) {
    if (m_language.setLanguage(language)) {
        emit languageChanged(language);
    }
}

} // namespace reedwise
