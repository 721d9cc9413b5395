#pragma once

#include <QString>
#include <string>

namespace vq {

// The texts of a list row's cells, packed one after another in UTF-8, each after its length plus
// one as a variable-length number (0 marks a cell without a text). One allocation holds a whole
// row, where a string a cell took one allocation each and twice the bytes: a busy network's log
// holds a row for each of its hundreds of thousands of events.
class PackedTexts {
public:
    // The cell's text; null for a cell without one, and for one past the last.
    QString Get(int column) const;
    // Sets the cell's text, a null one clearing it; false when the cell held that text already.
    bool Set(int column, const QString& text);

private:
    struct Span {
        std::size_t begin = 0; // where the cell's length starts
        std::size_t text = 0;  // where its text starts
        std::size_t end = 0;   // one past its text
        bool null = true;
        int missing = 0; // cells without texts to add before it, for a cell past the row's end
    };
    Span Find(int column) const;

    std::string packed_;
};

} // namespace vq
