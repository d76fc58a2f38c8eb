// SPDX-License-Identifier: MIT
// Characters as people see them: the caret and Backspace step over a grapheme cluster (a letter
// with its accents, an emoji with its modifiers, a flag) as one.
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstddef>

#include "LargeTextBox.h"
#include "QtText.h"

namespace {

// Grapheme clusters are found in a window of this many code units around a position, so that a
// step costs the same in a line of megabytes; a longer cluster is cut at the window's edge.
constexpr std::size_t kClusterWindow = 128;

}  // namespace

std::size_t LargeTextBox::snap(std::size_t position) const {
    const std::size_t size = text_.Size();
    if (position == 0 || position >= size || text_.At(position) == u'\n' ||
        text_.At(position - 1) == u'\n') {
        return position;
    }
    const std::size_t from = position - std::min(position, kClusterWindow);
    const QString window = QStringOf(text_, from, std::min(size, position + kClusterWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(static_cast<qsizetype>(position - from));
    if (finder.isAtBoundary()) return position;
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? position : from + static_cast<std::size_t>(before);
}

std::size_t LargeTextBox::nextCharacter(std::size_t position) const {
    const std::size_t size = text_.Size();
    if (position >= size) return size;
    if (text_.At(position) == u'\n') return position + 1;
    const QString window = QStringOf(text_, position, std::min(size, position + kClusterWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    const qsizetype next = finder.toNextBoundary();
    return next <= 0 ? text_.NextPosition(position) : position + static_cast<std::size_t>(next);
}

std::size_t LargeTextBox::previousCharacter(std::size_t position) const {
    if (position == 0) return 0;
    if (text_.At(position - 1) == u'\n') return position - 1;
    const std::size_t from = position - std::min(position, kClusterWindow);
    const QString window = QStringOf(text_, from, position);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.toEnd();
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? text_.PreviousPosition(position) : from + static_cast<std::size_t>(before);
}
