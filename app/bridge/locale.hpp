#pragma once
// UI_LOCALE (the page's language, empty until the page sets it) and LOCALE_CHANGED (raised after each write;
// keeps at most one stored permit; only the service-event listener waits on it).
#include <string>

#include "app/bridge/wake_signal.hpp"

namespace tinkerly::bridge {

// A copy of UI_LOCALE, taken under its lock.
std::string current_locale();

// Replaces UI_LOCALE whole (any text, the empty text included), releases the lock, then raises LOCALE_CHANGED.
void set_ui_locale(std::string locale);

// LOCALE_CHANGED: use wait() / take_permit(); raise_one() is what set_ui_locale does.
WakeSignal& locale_changed();

}  // namespace tinkerly::bridge
