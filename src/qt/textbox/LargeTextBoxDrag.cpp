// SPDX-License-Identifier: MIT
// Drag and drop: the selection dragged out or within the box, text dropped in; files and other
// addresses dropped in are handed to the window.
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstddef>

#include "LargeTextBox.h"
#include "QtText.h"
#include "Utf16.h"

namespace {

// The addresses a drop carries, files or others; a file manager's drag may carry a file's path
// as text too, but the file's text is what is wanted.
QList<QUrl> UrlsOf(const QMimeData* data) {
    return data->hasUrls() ? data->urls() : QList<QUrl>();
}

}  // namespace

void LargeTextBox::startDrag() {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    if (from == to) return;
    auto* data = new QMimeData;
    data->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    droppedInside_ = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move within the box was done by the drop; a move elsewhere takes the text away here,
    // unless the text changed meanwhile.
    if (action == Qt::MoveAction && !droppedInside_ && from == std::min(anchor_, caret_) &&
        to == std::max(anchor_, caret_)) {
        replaceSelection({}, LargeText::EditKind::Other);
    }
    droppedInside_ = false;
}

bool LargeTextBox::acceptsDrop(const QMimeData* data) const {
    return data && (data->hasText() || !UrlsOf(data).isEmpty());
}

void LargeTextBox::dragEnterEvent(QDragEnterEvent* e) {
    if (!acceptsDrop(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void LargeTextBox::dragMoveEvent(QDragMoveEvent* e) {
    if (!acceptsDrop(e->mimeData())) {
        e->ignore();
        return;
    }
    dropCaret_ = snap(pointPosition(e->position(), nullptr));
    viewport()->update();
    if (e->source() == this) {
        // Within the box the selection moves; with Ctrl it is copied.
        e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        e->accept();
    } else {
        e->acceptProposedAction();
    }
}

void LargeTextBox::dragLeaveEvent(QDragLeaveEvent* e) {
    dropCaret_.reset();
    viewport()->update();
    e->accept();
}

void LargeTextBox::dropEvent(QDropEvent* e) {
    dropCaret_.reset();
    viewport()->update();
    const std::size_t at = snap(pointPosition(e->position(), nullptr));
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    const bool move = e->source() == this && !(e->modifiers() & Qt::ControlModifier);
    if (move) {
        droppedInside_ = true;
        e->setDropAction(Qt::MoveAction);
        e->accept();
        if (at >= from && at <= to) return;  // onto itself: nothing moves
        // One edit over the span from the drop point to the far end of the selection, so that
        // one undo puts the text back.
        const std::u16string moved = text_.Slice(from, to);
        const std::size_t spanFrom = std::min(at, from), spanTo = std::max(at, to);
        std::u16string span;
        span.reserve(spanTo - spanFrom);
        if (at < from) {
            span.append(moved).append(text_.Slice(at, from));
        } else {
            span.append(text_.Slice(to, at)).append(moved);
        }
        const std::size_t movedAt = at < from ? at : at - moved.size();
        keepPrimary();
        text_.Replace(spanFrom, spanTo, span, {anchor_, caret_}, {movedAt, movedAt + moved.size()});
        afterEdit({movedAt, movedAt + moved.size()});
        return;
    }
    e->acceptProposedAction();
    if (e->source() == this) e->setDropAction(Qt::CopyAction);
    if (QList<QUrl> urls = UrlsOf(e->mimeData()); !urls.isEmpty()) {
        emit urlsDropped(urls);
        return;
    }
    insertDropped(static_cast<qsizetype>(at), ViewOf(e->mimeData()->text()));
}

void LargeTextBox::insertDropped(qsizetype position, std::u16string_view text) {
    const std::u16string lf = Utf16::ToLf(text);
    setSelection(position, position);
    replaceSelection(lf, LargeText::EditKind::Other);
    const std::size_t end = caret_;
    setSelection(static_cast<qsizetype>(end - lf.size()), static_cast<qsizetype>(end));
    setFocus(Qt::OtherFocusReason);
}
