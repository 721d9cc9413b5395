#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace vq::test {

// The words of a PDF with their boxes, as pdftotext reads them: in points from each page's top
// left corner.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;

    // Whether every word keeps `margin` points from each edge of the page.
    bool WordsWithin(double margin, std::string* offender = nullptr) const {
        for (const PdfWord& word : words)
            if (word.xMin < margin || word.yMin < margin || word.xMax > width - margin || word.yMax > height - margin) {
                if (offender) *offender = word.text;
                return false;
            }
        return true;
    }
    // Whether no two words' boxes overlap by more than a slack of rounding.
    bool WordsApart(std::string* offenders = nullptr) const {
        constexpr double kSlack = 0.5;
        for (std::size_t a = 0; a < words.size(); ++a)
            for (std::size_t b = a + 1; b < words.size(); ++b) {
                const PdfWord& p = words[a];
                const PdfWord& q = words[b];
                if (p.xMin + kSlack < q.xMax && q.xMin + kSlack < p.xMax && p.yMin + kSlack < q.yMax &&
                    q.yMin + kSlack < p.yMax) {
                    if (offenders) *offenders = p.text + " and " + q.text;
                    return false;
                }
            }
        return true;
    }
    const PdfWord* Find(const std::string& text) const {
        for (const PdfWord& word : words)
            if (word.text == text) return &word;
        return nullptr;
    }
};

// Empty when pdftotext is missing or the file is no PDF.
inline std::vector<PdfPage> ReadPdfWords(const std::string& pdf) {
    std::string html;
    if (FILE* pipe = ::popen(("pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            html.append(buffer, got);
        ::pclose(pipe);
    }
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfPage> pages;
    std::smatch match;
    for (std::string rest = html; std::regex_search(rest, match, page);) {
        PdfPage read{std::stod(match[1]), std::stod(match[2]), {}};
        rest = match.suffix();
        const std::string body = rest.substr(0, rest.find("</page>"));
        for (auto w = std::sregex_iterator(body.begin(), body.end(), word); w != std::sregex_iterator(); ++w)
            read.words.push_back({(*w)[5].str(), std::stod((*w)[1]), std::stod((*w)[2]), std::stod((*w)[3]), std::stod((*w)[4])});
        pages.push_back(std::move(read));
    }
    return pages;
}

// The margin every print-out keeps inside the printable area, in points.
inline constexpr double kPrintMarginPoints = 10 / 25.4 * 72;

} // namespace vq::test
