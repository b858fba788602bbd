/*
 * Each function hands out one compiled expression, held in a function-local static, so the first
 * call builds it and later calls return the same object. Nothing here is shared between patterns,
 * and callers may take them in any order. The expressions split a rendered element line into its
 * parts, or test labels, roles and text in several languages.
 */
#include "a11y/outline/outline_patterns.hpp"

namespace tinkerly::a11y {

// Captures: 1 ref, 2 role, 3 the name as written, 4 the name inside its quotes, 5 on or off, 6
// expanded or collapsed, 7 selected, 8 a quoted value. There is no end anchor, so a trailing "
// (disabled)" is simply left over.
const Pattern& OUTLINE_LINE() {
  static const Pattern p(
      R"re(^\s*\[([a-z]\d+)\] (button|toggle|radio|text field|link|item|list box|slider|tab|tree item|menu item) (\[account\]|"([^"]*)")((?: on| off)?)((?: expanded| collapsed)?)((?: selected)?)(?: = (?:"([^"]*)"|\[\w+\]))?)re");
  return p;
}

const Pattern& CARD_FIELD() {
  static const Pattern p(
      R"re((?i)card|cvc|cvv|security code|expir|iban|\bbic\b|swift|carta|scadenza|codice di sicurezza|karte|prüfnummer|ablauf|gültig|карт|срок действия|код безопасности)re");
  return p;
}

// "31.12.2024" also satisfies PHONE_NUMBER, so only this test tells the two apart.
const Pattern& DATE_TEXT() {
  static const Pattern p(R"re(^\d{1,4}([./-])\d{1,2}[./-]\d{2,4}( \d{1,2})?$)re");
  return p;
}

const Pattern& PHONE_NUMBER() {
  // The no-break space is written \x{a0}: PCRE2 has no \u escape.
  static const Pattern p(R"re(\+?\d[\d \x{a0}().-]{7,}\d)re");
  return p;
}

const Pattern& PERSONAL_FIELD_LABEL() {
  static const Pattern p(
      R"re((?i)^\W*(user ?name|display name|e-?mail|phone( number)?|nome utente|nome visualizzato|telefono|benutzername|anzeigename|telefon(nummer)?|имя пользователя|отображаемое имя|телефон|почта)\W*$)re");
  return p;
}

const Pattern& MESSAGE_AREA() {
  static const Pattern p(
      R"re((?i)\b(messages?|chats?|conversations?|inbox|threads?|direct messages|comments?|replies|mail|e-?mails?|posts?|feed)\b|\b(messaggi|messaggio|conversazion\w*|posta in arrivo|commenti|risposte|posta)\b|\b(nachrichten|nachricht|unterhaltung\w*|posteingang|kommentare|antworten|beiträge|e-?mails?)\b|сообщени|переписк|входящие|комментари|ответы|почта|чат)re");
  return p;
}

const Pattern& FEED_ROLE() {
  static const Pattern p(R"re((?i)^(ax)?(application)?(log|feed|marquee|article|documentarticle|comment)$)re");
  return p;
}

const Pattern& ACCOUNT_NAME() {
  static const Pattern p(
      R"re((?i)apple[ -](account|id)|account apple|аккаунт apple|идентификатор apple|microsoft[ -]account|account microsoft|microsoft-konto|учетная запись microsoft|учётная запись microsoft)re");
  return p;
}

const Pattern& EMAIL_ADDRESS() {
  static const Pattern p(R"re([\w.+-]+@[\w-]+(\.[\w-]+)+)re");
  return p;
}

}  // namespace tinkerly::a11y
