#pragma once
// The output pass: draws the laid-out pages on A4 PDF pages with the built-in fonts embedded as subsets.
#include <expected>
#include <string>
#include <vector>

#include "app/report/doc.hpp"
#include "app/report/layout.hpp"

namespace tinkerly::report {

struct PathSegment {
    enum Kind { move, line, curve, close } kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // the end point of a move or line is (x1, y1)
};
using Path = std::vector<PathSegment>;

// A closed rectangle with quarter-circle corners of radius r (k = 0.5522848 r); r = 0 gives a plain rectangle.
Path rounded_rect(double x, double y, double w, double h, double r);

// The PDF bytes of the report, or an error text ("font" when the writer refuses a built-in font).
std::expected<std::string, std::string> render_report_pdf(const Doc& doc, const DeviceFacts& facts);

}  // namespace tinkerly::report
