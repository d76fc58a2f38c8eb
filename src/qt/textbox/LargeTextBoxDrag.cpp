// SPDX-License-Identifier: MIT
// Drag and drop: the selection dragged out or within the box, text or a local file dropped in.
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <string>

#include "LargeTextBox.h"
#include "QtText.h"
#include "Utf16.h"
#include "Windows1252.h"

namespace {

// The first local file among dropped URLs; a file manager's drag may carry its path as text
// too, but the file's text is what is wanted.
QString LocalFileOf(const QMimeData* data) {
    if (!data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

// A file's bytes as text, as Paste would have them: UTF-8 when they are valid UTF-8 (an initial
// byte order mark dropped), otherwise each byte as its Windows-1252 character.
std::u16string TextOfBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return U16StringOf(text);
    return Windows1252::FromBytes(
        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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
    return data && (data->hasText() || !LocalFileOf(data).isEmpty());
}

std::optional<std::u16string> LargeTextBox::droppedText(const QMimeData* data) {
    const QString path = LocalFileOf(data);
    if (path.isEmpty()) return Utf16::ToLf(ViewOf(data->text()));
    QFile file(path);
    QString failure;
    if (!QFileInfo(path).isFile()) {
        failure = tr("it is not a file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    }
    QByteArray bytes;
    if (failure.isEmpty()) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) failure = file.errorString();
    }
    if (!failure.isEmpty()) {
        // Shown once the drop is over, so that the other program is not kept waiting.
        auto* box = new QMessageBox(QMessageBox::Information, tr("Drop error"),
                                    tr("Could not read %1: %2. The text box is unchanged.")
                                        .arg(QDir::toNativeSeparators(path), failure),
                                    QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return std::nullopt;
    }
    return Utf16::ToLf(TextOfBytes(bytes));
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
        const std::u16string_view chars = text_.Chars();
        const std::u16string_view moved = chars.substr(from, to - from);
        const std::size_t spanFrom = std::min(at, from), spanTo = std::max(at, to);
        std::u16string span;
        span.reserve(spanTo - spanFrom);
        if (at < from) {
            span.append(moved).append(chars.substr(at, from - at));
        } else {
            span.append(chars.substr(to, at - to)).append(moved);
        }
        const std::size_t movedAt = at < from ? at : at - moved.size();
        keepPrimary();
        text_.Replace(spanFrom, spanTo, span, {anchor_, caret_}, {movedAt, movedAt + moved.size()});
        afterEdit({movedAt, movedAt + moved.size()});
        return;
    }
    std::optional<std::u16string> text = droppedText(e->mimeData());
    if (!text) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (e->source() == this) e->setDropAction(Qt::CopyAction);
    // The dropped text goes in at the drop point and stays selected, as one edit.
    setSelection(static_cast<qsizetype>(at), static_cast<qsizetype>(at));
    replaceSelection(*text, LargeText::EditKind::Other);
    const std::size_t end = caret_;
    setSelection(static_cast<qsizetype>(end - text->size()), static_cast<qsizetype>(end));
    setFocus(Qt::OtherFocusReason);
}
