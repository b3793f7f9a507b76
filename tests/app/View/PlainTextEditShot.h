#pragma once

#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"

#include <QDir>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

// The storage's document in a plain text edit of that size, white with the note's text colour,
// drawn to screenshots/NAME.png in the build folder; gives the image back for checks.
inline QImage shootPlainTextEdit(TextStorage &storage, QSize size, const QString &name,
                                 std::optional<qsizetype> caret = std::nullopt) {
    QTextEdit edit;
    edit.setDocument(storage.document());
    if (caret) {
        QTextCursor cursor(storage.document());
        cursor.setPosition(int(*caret));
        edit.setTextCursor(cursor);
    }
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, NotesTextProcessor::fontColor());
    edit.setPalette(palette);
    edit.resize(size);
    edit.show();

    QImage image(edit.size(), QImage::Format_RGB32);
    edit.render(&image);
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u'/' + name + QStringLiteral(".png")));
    // The storage's document outlives the edit.
    edit.setDocument(nullptr);
    return image;
}
