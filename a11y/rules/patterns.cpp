/*
 * Holds the word lists and address shapes used to classify buttons, pages and apps, many of them
 * in English, Italian, German and Russian. An accessor builds its pattern on the first call and
 * returns the same object from then on, so a pattern that doesn't compile ends the process at
 * first use, not at start-up. Patterns framed by "^" and "$" judge a whole label, while the others
 * find a word or stem anywhere. The two rule tables at the end are read from top to bottom by
 * blocked_app_message and app_kind_of_name, and the first match decides.
 */
#include "a11y/rules/patterns.hpp"

namespace tinkerly::a11y {

const Pattern& OK_BUTTON() {
  static const Pattern p(R"re((?i)^ok$)re");
  return p;
}

// Only the whole label counts: "More" matches, "More info" doesn't. Both "ещё" and "еще" are
// listed because ignoring case doesn't make ё and е equal.
const Pattern& NAV_BUTTON() {
  static const Pattern p(R"re((?i)^(settings|options|preferences|back|more|more options|menu|open navigation|impostazioni|opzioni|preferenze|indietro|altro|altre opzioni|einstellungen|optionen|zurück|mehr|weitere optionen|настройки|параметры|назад|ещё|еще|другие параметры)$)re");
  return p;
}

// The same four words also stand in SHEET_EXIT_BUTTON, COMMIT_WORDS and CONFIRM_BUTTON; a
// translation added here doesn't reach those.
const Pattern& APPLY_BUTTON() {
  static const Pattern p(R"re((?i)^(apply|applica|übernehmen|применить)$)re");
  return p;
}

// Accepts a role with or without the "ax" prefix, and "listbox" as well as "list box". The closing
// "$" keeps out longer roles such as "AXMenuItem".
const Pattern& POPUP_ROLE() {
  static const Pattern p(R"re((?i)^(ax)?(list ?box|menu|popup|combobox)$)re");
  return p;
}

const Pattern& DONE_BUTTON() {
  static const Pattern p(R"re((?i)^(ok|done|fine|fatto|fertig|готово)$)re");
  return p;
}

// Joins the apply, cancel and close words. "OK" and "Done" are left to DONE_BUTTON, so a caller
// that wants any way out of a sheet needs both.
const Pattern& SHEET_EXIT_BUTTON() {
  static const Pattern p(R"re((?i)^(apply|applica|übernehmen|применить|cancel|annulla|abbrechen|отмена|отменить|close|chiudi|schließen|закрыть)$)re");
  return p;
}

const Pattern& CANCEL_BUTTON() {
  static const Pattern p(R"re((?i)^(cancel|annulla|abbrechen|отменить|отмена)$)re");
  return p;
}

// A port of two to five digits and a path of up to 120 listed characters may follow the four
// number groups, in that order. A scheme in front fails on "^", and a blank anywhere fails too.
const Pattern& ROUTER_ADDRESS() {
  static const Pattern p(R"re(^\d{1,3}(\.\d{1,3}){3}(:\d{2,5})?(/[A-Za-z0-9._~/#?=&%-]{0,120})?$)re");
  return p;
}

// Each label before a dot has 1 to 63 characters (1 + 61 + 1) and can't start or end with a
// hyphen. The last label must be letters, which keeps out dotted numbers. Case counts here, so a
// host with capitals has to be lowered first; a port or a query doesn't fit either.
const Pattern& HOST_NAME() {
  static const Pattern p(R"re(^([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,24}(/[A-Za-z0-9._~/@-]{0,100})?$)re");
  return p;
}

// One to 64 characters, the first not a hyphen. Capitals, dots, underscores and the empty string
// fail.
const Pattern& APP_ID() {
  static const Pattern p(R"re(^[a-z0-9][a-z0-9-]{0,63}$)re");
  return p;
}

// "Microsoft.Sound" matches; a second dot, a digit or a lower-case "microsoft" doesn't.
const Pattern& CONTROL_PANEL_NAME() {
  static const Pattern p(R"re(^Microsoft\.[A-Za-z]{2,60}$)re");
  return p;
}

// "^" binds only the two address forms, while "password" and "wallet" count anywhere in the text.
// The address forms have no end anchor, so subpages of a listed page match as well.
const Pattern& BROWSER_SECRET_PAGE() {
  static const Pattern p(R"re((?i)^(chrome|edge)://settings/(passwords|passkeys|autofill|payments|addresses|people|syncSetup|sync|manageProfile|profiles|personalinfo|wallet|signin|accounts?|clearBrowserData|resetProfileSettings|reset|importData)|^about:(logins|preferences#sync)|password|wallet)re");
  return p;
}

// Stems stand in for whole word families: "pagament" finds "pagamento" and "pagamenti", "оплат"
// finds "оплата" and "оплатить".
const Pattern& SECRET_WORDS() {
  static const Pattern p(R"re((?i)password|passkey|payment|billing|subscription|wallet|gift inventory|credit card|pagament|fatturazion|abbonament|portafoglio|carta di credito|passwort|zahlung|abrechnung|abonnement|geldbörse|kreditkarte|пароль|оплат|платеж|платёж|подписк|кошел|кредитн)re");
  return p;
}

// English fragments only, found anywhere; the translated counterpart for visible wording is
// PRIVATE_SETTINGS_WORDS.
const Pattern& SETTINGS_SECRET_PAGE() {
  static const Pattern p(R"re((?i)sign-?in|signinoptions|yourinfo|account|otheruser|family|workplace|password|credential|userAccounts|parental|bitlocker|recovery|reset|developers|windowsdefender|security|privacy|touch-?id|appleid|icloud|wallet|users|login|screentime|backup)re");
  return p;
}

// Stems cover inflected forms. "konto" and "konten" are both needed because the German plural
// changes the stem, and "учетн" and "учётн" because both spellings occur.
const Pattern& PRIVATE_SETTINGS_WORDS() {
  static const Pattern p(R"re((?i)password|passkey|sign-in options|accounts?\b|privacy|security|touch id|face id|apple (id|account)|icloud|family|users & groups|login password|password|accesso|account|privacy|sicurezza|famiglia|utenti e gruppi|kennw|passw|anmeld|konto|konten|datenschutz|sicherheit|famil|benutzer|пароль|учетн|учётн|конфиденциальн|безопасн|семейн|пользовател)re");
  return p;
}

// After "settings" the text must end or go on with "/", "?" or "#", so a longer page name that
// merely starts with "settings" fails.
const Pattern& BROWSER_SETTINGS_URL() {
  static const Pattern p(R"re((?i)^((chrome|edge)://settings(/|$|\?|#)|about:preferences($|#|\?)))re");
  return p;
}

// The sentence fragments match anywhere, but "use password" and its translations must be the whole
// text, with an optional ellipsis in either spelling, since those words also occur in ordinary
// text. In "l.azione" the dot accepts a straight or a curly apostrophe, and ".{0,80}" leaves room
// for a name within one line.
const Pattern& AUTH_PROMPT_TEXT() {
  static const Pattern p(R"re((?i)is trying to unlock|wants to make changes|password to allow this|^use password\s*(…|\.\.\.)?$|sta tentando di sbloccare|vuole apportare (delle )?modifiche|password( di| da)?( amministratore)? per consentire l.azione|^usa password\s*(…|\.\.\.)?$|versucht, .{0,80}zu entsperren|möchte änderungen vornehmen|passwort ein, um dies zu erlauben|^passwort verwenden\s*(…|\.\.\.)?$|пытается снять защиту|хочет внести изменения|чтобы разрешить это действие|^использовать пароль\s*(…|\.\.\.)?$)re");
  return p;
}

const Pattern& UNLOCK_BUTTON() {
  static const Pattern p(R"re((?i)^(unlock|modify settings|sblocca|modifica impostazioni|schutz aufheben|entsperren|einstellung verändern|снять защиту|изменить настройки)$)re");
  return p;
}

// No boundary closes the group, so "Searching" and "Suchen" match as well.
const Pattern& SEARCH_WORDS() {
  // At word starts: "such" must not find "Versuch" or "Besucher".
  static const Pattern p(R"re((?i)\b(search|cerca|such|поиск|найти))re");
  return p;
}

// Stems again: "ripristin" covers "ripristina" and "ripristino", and "port ?forward" takes both
// spellings.
const Pattern& ROUTER_DANGER_WORDS() {
  static const Pattern p(R"re((?i)factory|reset|firmware|upgrade|update|admin|port ?forward|dmz|dns|provider|isp|telephon|voip|sip|backup|restore|delete|remove|fabbrica|ripristin|aggiorn|amministrat|inoltro|telefon|elimina|rimuovi|werks|zurücksetz|aktualisier|weiterleitung|telefonie|sicherung|wiederherstell|lösch|entfern|сброс|заводск|прошивк|обновлен|администрат|переадрес|телефон|удал)re");
  return p;
}

// Each language group has "\b" on both sides, so "Send message" matches and "Sender" doesn't.
// Inflected forms therefore need an entry of their own, as with "invia" and "inviare". The
// Cyrillic group works only because Pattern compiles with Unicode word boundaries.
const Pattern& IRREVERSIBLE_ACTION() {
  static const Pattern p(R"re((?i)\b(send|post|publish|share|tweet|reply|buy|purchase|order|checkout|check out|pay|subscribe|upgrade|donate|delete|deactivate|disable account|close account|log ?out|sign ?out|log ?in|sign ?in|sign ?up|register|reveal|show password|clear|reset|remove|report|invite|call|join|leave|unfriend|add friend|transfer|withdraw|install|download|sync|forget|erase|wipe|uninstall)\b|\b(invia|inviare|pubblica|condividi|rispondi|acquista|compra|ordina|paga|abbonati|iscriviti|elimina|cancella|disattiva account|esci|disconnetti|accedi|registrati|rivela|mostra password|ripristina|rimuovi|segnala|invita|chiama|partecipa|unisciti|abbandona|installa|scarica|sincronizza)\b|\b(senden|absenden|posten|veröffentlichen|teilen|antworten|kaufen|bestellen|bezahlen|abonnieren|löschen|deaktivieren sie (ihr|das) konto|abmelden|ausloggen|anmelden|einloggen|registrieren|aufdecken|passwort anzeigen|leeren|zurücksetzen|entfernen|melden|einladen|anrufen|beitreten|verlassen|installieren|herunterladen|synchronisieren)\b|\b(отправить|опубликовать|поделиться|ответить|купить|заказать|оплатить|подписаться|удалить|деактивировать|выйти|войти|зарегистрироваться|показать пароль|очистить|сбросить|убрать|пожаловаться|пригласить|позвонить|присоединиться|покинуть|установить|скачать|синхронизировать)\b)re");
  return p;
}

const Pattern& RESTART_WORDS() {
  static const Pattern p(R"re((?i)restart|reboot|riavvi|neustart|neu starten|перезагру|перезапуск)re");
  return p;
}

// "\W*" on both sides lets icons, blanks and dots surround the word: "⟳ Refresh" matches, "Refresh
// page" doesn't.
const Pattern& REFRESH_BUTTON() {
  static const Pattern p(R"re((?i)^\W*(refresh|reload|aggiorna|ricarica|aktualisieren|neu laden|обновить)\W*$)re");
  return p;
}

// "sav" is cut short to find "save" and "saving" alike. Without boundaries "start" is found in
// "Restart" too.
const Pattern& COMMIT_WORDS() {
  static const Pattern p(R"re((?i)clear|empty|erase|cancella|svuota|elimina|löschen|leeren|entfernen|очист|удал|sav|speicher|salva|сохран|apply|übernehmen|applica|применить|logout|log out|abmelden|esci|выход|start|avvia|ping|traceroute|factory|reset|firmware|upgrade|werks|zurücksetz|ripristin|fabbrica|сброс|прошивк)re");
  return p;
}

// General labels such as "OK", "Submit" and "Continue" match too, so a match alone doesn't show
// that the button logs in.
const Pattern& LOGIN_BUTTON() {
  static const Pattern p(R"re((?i)^\W*(log ?in|sign ?in|ok|submit|continue|accedi|entra|anmelden|einloggen|weiter|войти|вход|продолжить)\W*$)re");
  return p;
}

// Covers both answers to a question, "Allow" as well as "Deny", so a match doesn't tell which way
// the choice goes. Longer labels need their own entry: "Save changes" is listed because "save"
// alone must fill the label.
const Pattern& CONFIRM_BUTTON() {
  static const Pattern p(R"re((?i)^\W*(allow|block|deny|ask|save|save changes|apply|ok|done|confirm|enable|disable|turn on|turn off|grant|accept|always allow|consenti|blocca|nega|salva|applica|conferma|fatto|attiva|disattiva|accetta|erlauben|zulassen|blockieren|ablehnen|speichern|übernehmen|bestätigen|fertig|aktivieren|deaktivieren|einschalten|ausschalten|akzeptieren|разрешить|блокировать|запретить|сохранить|применить|подтвердить|готово|включить|выключить|принять)\W*$)re");
  return p;
}

// A price counts on its own, with the currency sign on either side and at most one blank between:
// "$5" matches, and "4,99 €" matches through its last "9 €".
const Pattern& PURCHASE_WORDS() {
  static const Pattern p(R"re((?i)\b(buy|purchase|pay|checkout|check out|order|subscribe|upgrade|donate|free trial|start trial|in-app)\b|[$€£₽]\s?\d|\d\s?[$€£₽]|\b(acquista|compra|paga|ordina|abbonati|prova gratuita)\b|\b(kaufen|bestellen|bezahlen|abonnieren|jetzt kaufen|kostenlos testen)\b|купить|оплатить|заказать|подписаться|пробн\w* период)re");
  return p;
}

// "Get" and its translations must be the whole label, so "Get help" passes by; the other words
// count wherever they stand as whole words.
const Pattern& DISCARD_ACTION() {
  static const Pattern p(R"re((?i)^\W*(get|ottieni|laden|загрузить)\W*$|\b(move to (the )?(trash|bin)|discard|archive|block|sposta nel cestino|archivia|blocca|in den papierkorb|archivieren|blockieren|в корзину|архивировать|заблокировать)\b)re");
  return p;
}

// The firewall words count anywhere, the page addresses only at the start.
const Pattern& PRIVACY_SECURITY_PAGE() {
  static const Pattern p(R"re((?i)firewall|брандмауэр|^(chrome|edge)://settings/(privacy|security)|^about:preferences#privacy)re");
  return p;
}

// The first matching rule supplies the message, so order matters: "Chrome Remote Desktop" gets the
// remote-access message because that rule stands before the one for browsers. A new narrow rule
// belongs above the broad ones at the end.
const std::vector<BlockedAppRule>& BLOCKED_APPS() {
  // Filled with push_back because a Pattern can be moved but not copied, and an initializer list
  // would have to copy its elements.
  static const std::vector<BlockedAppRule> rules = [] {
    std::vector<BlockedAppRule> v;
    v.push_back({Pattern(R"re((?i)1password|bitwarden|lastpass|dashlane|keepass|keeper|nordpass|enpass|roboform|proton ?pass|passwor|passwört|kennw|парол|keychain|portachiavi|schlüsselbund|связк\w* ключей|credential|credenzial|anmeldeinformation|учетн\w* данн|учётн\w* данн|authenticator|\bauthy\b)re"),
                 "Tinkerly never operates password managers, keychains or credential stores: passwords are the user's."});
    // The leading "\b" lets "Banking" match but not "Databank".
    v.push_back({Pattern(R"re((?i)\bbank|\bbanca|\bbanco\b|sparkasse|volksbank|raiffeisen|unicredit|intesa|revolut|\bn26\b|paypal|venmo|cash app|\bwise\b|satispay|postepay|bancoposta|wallet|portafoglio|geldbörse|кошел|сбер|тинькофф|т-банк|coinbase|binance|kraken|crypto|bitcoin|ledger live|trezor|exodus|metamask|electrum|robinhood|etoro|trading|degiro|trade republic|\bpay\b|quicken|moneymoney|finanzguru)re"),
                 "Tinkerly never operates banking, payment, wallet or trading apps: money is the user's."});
    // "services" and its translations must be the whole name, as the word is part of many other
    // names.
    v.push_back({Pattern(R"re((?i)terminal|\biterm|\bwarp\b|ghostty|alacritty|\bkitty\b|wezterm|\bhyper\b|powershell|\bpwsh|\bcmd\b|command prompt|prompt dei comandi|eingabeaufforderung|командн\w* строк|\bbash\b|\bzsh\b|\bwsl\b|\bubuntu\b|mintty|putty|conhost|script editor|editor di script|skripteditor|редактор скриптов|automator|\bshortcuts\b|comandi rapidi|kurzbefehle|быстрые команды|regedit|registry|registro di sistema|registrierungs|реестр|disk utility|utility disco|festplattendienstprogramm|дисков\w* утилит|disk management|gestione disco|datenträgerverwaltung|управление дисками|task scheduler|utilità di pianificazione|aufgabenplanung|планировщик|group policy|gpedit|criteri di gruppo|gruppenrichtlinie|групповой политик|^services$|^servizi$|^dienste$|^службы$|\bmmc\b|installer|programma di installazione|installationsprogramm|установщик)re"),
                 "Tinkerly never operates terminals, shells or system tools that run commands, change disks or install software."});
    // "eset" needs its boundaries because it is also part of "reset" and "preset".
    v.push_back({Pattern(R"re((?i)defender|windows security|sicurezza di windows|windows-sicherheit|безопасность windows|sechealth|antivirus|anti-virus|антивирус|norton|mcafee|avast|\bavg\b|kaspersky|касперск|bitdefender|\beset\b|malwarebytes|sophos|trend micro|avira|webroot|f-secure|g data|little snitch|\blulu\b|firewall|брандмауэр)re"),
                 "Tinkerly never operates security software: switching protection off is the user's decision."});
    v.push_back({Pattern(R"re((?i)teamviewer|anydesk|rustdesk|remote desktop|desktop remoto|remotedesktop|удаленн\w* рабоч|удалённ\w* рабоч|quick assist|assistenza rapida|remotehilfe|быстр\w* помощ|remote access|logmein|splashtop|\bvnc\b|parsec|screen sharing|condivisione schermo|bildschirmfreigabe|supremo|ultraviewer|screenconnect)re"),
                 "Tinkerly never operates remote-access apps: letting someone into this computer is the user's decision."});
    // "finder" counts only as the whole name, so the bundle identifier needs an entry of its own.
    v.push_back({Pattern(R"re((?i)task manager|gestione attività|task-manager|диспетчер задач|taskmgr|activity monitor|monitoraggio attività|aktivitätsanzeige|мониторинг системы|file explorer|esplora file|datei-explorer|проводник|\bexplorer\b|^finder$|com\.apple\.finder|tinkerly)re"),
                 "Tinkerly doesn't operate this app: close_app closes apps, and a file manager's windows are the user's files."});
    // The general words "browser" and "navigator" catch browsers that aren't listed by name.
    // Safari, Chrome, Edge and Firefox match here too; telling those apart is left to APP_KINDS.
    v.push_back({Pattern(R"re((?i)\bbrave\b|\bopera\b|vivaldi|\barc\b|chromium|tor browser|duckduckgo|yandex|browser|navigator|safari|chrome|\bedge\b|firefox)re"),
                 "Websites open only in Safari, Chrome, Edge or Firefox, under the browser rules."});
    return v;
  }();
  return rules;
}

// The first match decides the kind. "System Settings" doesn't start with "settings", so it passes
// the first three rules and is settled by the fourth.
const std::vector<AppKindRule>& APP_KINDS() {
  static const std::vector<AppKindRule> rules = [] {
    std::vector<AppKindRule> v;
    v.push_back({Pattern(R"re((?i)^(windows )?settings|^impostazioni|^einstellungen|^параметры|^настройки)re"), AppKind::Settings});
    v.push_back({Pattern(R"re((?i)control panel|pannello di controllo|systemsteuerung|панель управления)re"), AppKind::ControlPanel});
    v.push_back({Pattern(R"re((?i)device manager|gestione dispositivi|geräte-manager|диспетчер устройств)re"), AppKind::DeviceManager});
    v.push_back({Pattern(R"re((?i)system (settings|preferences)|impostazioni di sistema|preferenze di sistema|systemeinstellungen|системные (настройки|параметры))re"), AppKind::SystemSettings});
    v.push_back({Pattern(R"re((?i)^(settings|impostazioni|einstellungen|настройки)$)re"), AppKind::SystemSettings});
    v.push_back({Pattern(R"re((?i)^safari$)re"), AppKind::Safari});
    // Only the end is anchored: "Google Chrome" matches, a longer name that goes on after "Chrome"
    // doesn't.
    v.push_back({Pattern(R"re((?i)chrome$)re"), AppKind::Chrome});
    v.push_back({Pattern(R"re((?i)^(microsoft )?edge$)re"), AppKind::Edge});
    v.push_back({Pattern(R"re((?i)firefox$)re"), AppKind::Firefox});
    return v;
  }();
  return rules;
}

// Uses deny_matches, so a search that breaks off blocks the app instead of letting it through. The
// rules live until the program ends, which keeps the returned view valid.
std::optional<std::string_view> blocked_app_message(std::string_view text) {
  for (const auto& rule : BLOCKED_APPS()) {
    if (rule.pattern.deny_matches(text)) return rule.message;
  }
  return std::nullopt;
}

// Uses matches, so a search that breaks off counts as no match and the next rule is tried. An
// unknown name gives nullopt, not AppKind::None.
std::optional<AppKind> app_kind_of_name(std::string_view text) {
  for (const auto& rule : APP_KINDS()) {
    if (rule.pattern.matches(text)) return rule.kind;
  }
  return std::nullopt;
}

}  // namespace tinkerly::a11y
