/*
 * Holds the page's language behind a mutex; the signal is raised only after the new text is stored
 * and unlocked, so a woken listener can read it at once.
 */
#include "app/bridge/locale.hpp"

#include <mutex>

namespace tinkerly::bridge {
namespace {
std::mutex locale_mutex;
std::string& ui_locale() {
    static std::string text;
    return text;
}
}  // namespace

std::string current_locale() {
    std::lock_guard lock(locale_mutex);
    return ui_locale();
}

void set_ui_locale(std::string locale) {
    {
        std::lock_guard lock(locale_mutex);
        ui_locale() = std::move(locale);
    }
    locale_changed().raise_one();
}

WakeSignal& locale_changed() {
    static WakeSignal signal;
    return signal;
}

}  // namespace tinkerly::bridge
