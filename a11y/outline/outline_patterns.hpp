#pragma once
// The outline's own patterns: the element-line grammar and the tests of the private-content pass. Each is
// compiled on first use and kept for the life of the process.

#include "a11y/rules/pattern.hpp"

namespace tinkerly::a11y {

const Pattern& OUTLINE_LINE();
const Pattern& CARD_FIELD();
const Pattern& DATE_TEXT();
const Pattern& PHONE_NUMBER();
const Pattern& PERSONAL_FIELD_LABEL();
const Pattern& MESSAGE_AREA();
const Pattern& FEED_ROLE();
const Pattern& ACCOUNT_NAME();
const Pattern& EMAIL_ADDRESS();

}  // namespace tinkerly::a11y
