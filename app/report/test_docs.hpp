#pragma once
// Report records the PDF tests render.
#include <string>

#include "app/report/doc.hpp"

namespace tinkerly::report {

// Three sections of 20 rows each in Russian: three pages, Cyrillic in every kind of text.
inline Doc three_page_doc() {
    Doc d;
    d.lang = "ru-RU";
    d.title = "Отчёт Tinkerly";
    d.date = "19 декабря 2025 г., 10:42";
    d.tone = "look";
    d.outcome = "Нужно проверить";
    d.summary = "Адаптер беспроводной сети был выключен.";
    d.facts = {{"Область проблемы", "Сеть"}};
    d.device = {"Компьютер", "Система"};
    d.id = "run-77";
    for (int s = 0; s < 3; ++s) {
        Section section{"Раздел " + std::to_string(s + 1), {}};
        for (int i = 0; i < 20; ++i) {
            section.rows.push_back({i % 3 == 0 ? "ok" : i % 3 == 1 ? "step" : "bad",
                                    "Строка " + std::to_string(s + 1) + "." + std::to_string(i + 1) +
                                        ": проверка соединения и параметров сети, которые могли измениться"});
        }
        d.sections.push_back(section);
    }
    return d;
}

// The same record cut to one section of two rows, without a title or a language: one page.
inline Doc untitled_one_page_doc() {
    Doc d = three_page_doc();
    d.title = "";
    d.lang = "";
    d.sections.resize(1);
    d.sections[0].rows.resize(2);
    return d;
}

}  // namespace tinkerly::report
