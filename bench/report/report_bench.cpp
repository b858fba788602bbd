// Times render_report_pdf on a report of 200 rows in four sections.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/report/layout.hpp"
#include "app/report/render.hpp"

using namespace tinkerly::report;

namespace {

// Builds 4 sections of 50 rows. The fourth is in Russian, so the run also covers Cyrillic text.
Doc bench_doc() {
    Doc d;
    d.lang = "en-GB";
    d.title = "Tinkerly report";
    d.date = "Friday, 19 December 2025 at 10:42";
    d.tone = "look";
    d.outcome = "The Wi-Fi connection needs a look";
    d.summary = "Tinkerly switched the wireless adapter on, but the router did not answer. Restart it and try again.";
    d.facts = {{"Problem area", "Network and internet"}};
    d.device = {"Computer", "System"};
    d.id = "2025-12-19T10:42:07Z-8f3a";
    const char* states[] = {"ok", "bad", "past", "step", "look"};
    const char* titles[] = {"What was wrong", "What Tinkerly did", "Steps suggested", "Что ещё проверено"};
    for (int s = 0; s < 4; ++s) {
        Section section{titles[s], {}};
        for (int i = 0; i < 50; ++i) {
            std::string text = s == 3 ? "Проверено подключение к сети и параметры адаптера, номер " + std::to_string(i + 1)
                                      : "Checked the wireless adapter, the router's answer and the DNS settings of the "
                                        "connection; row " + std::to_string(i + 1);
            // Hits rows 0, 7, 14 and so on up to 49: 8 in each section, 32 of the 200.
            if (i % 7 == 0) text += ". This row is longer, so that it wraps onto a second line of the report page.";
            // The section number shifts the cycle: section 0 starts with "ok", section 1 with
            // "bad". Each section has 10 rows of every state.
            section.rows.push_back({states[(i + s) % 5], text});
        }
        d.sections.push_back(section);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run, because the median, fastest and slowest are read from times, which must
    // not be empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const Doc doc = bench_doc();
    const DeviceFacts facts{"DESKTOP-7", "Windows 11 Pro 23H2"};
    std::vector<double> times;
    std::size_t size = 0;
    for (int i = 0; i < runs + 1; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto pdf = render_report_pdf(doc, facts);
        auto end = std::chrono::steady_clock::now();
        // A failed render ends the bench with code 1 before any figures are printed.
        if (!pdf) {
            std::fprintf(stderr, "render failed: %s\n", pdf.error().c_str());
            return 1;
        }
        size = pdf->size();
        if (i > 0) times.push_back(std::chrono::duration<double, std::milli>(end - start).count());  // first run warms up
    }
    std::sort(times.begin(), times.end());
    auto fonts = ReportFonts::load();
    // The page count comes from running the layout once more, outside the timing; if the fonts do
    // not load, it prints as 0.
    const std::size_t pages = fonts ? layout_report(doc, facts, *fonts).size() : 0;
    std::printf("report of 200 rows, %zu pages: median %.2f ms, fastest %.2f ms, slowest %.2f ms over %d runs; "
                "PDF %zu bytes (%.1f KB)\n",
                pages, times[times.size() / 2], times.front(), times.back(), runs, size, size / 1024.0);
    return 0;
}
