/*
 * Drives the editor's drag and drop, its file dialog and its context menu by sending Qt events
 * straight to the viewport, with no real drag running. A drop is an enter event followed by a drop
 * event at the same text position, both carrying the test's own QMimeData. Links and attachments
 * are put in after the event has returned, so the tests wait for them and then compare text,
 * selection, undo steps and files. Web addresses are answered by a small server inside the test
 * process, which depends on the same event loop as the editor, so waiting must keep events
 * running.
 */
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/PasteboardType.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextCursor>

namespace Key = AttributedStringKey;
using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

// Web pages on 127.0.0.1 by path; "/slow" never answers.
class WebPages {
public:
    WebPages() {
        // Port 0 lets the system pick a free port, so addresses have to be built with url(), which
        // reads the port actually in use.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the loop takes them all;
            // one left in the queue might never be answered.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // A later socket may take the address of a deleted one: it starts with no request.
                QObject::connect(socket, &QObject::destroyed, &m_server, [this, socket] { m_requests.remove(socket); });
            }
        });
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }

private:
    // Runs for every piece of a request that arrives. The pieces are joined per socket until the
    // blank line that ends the headers is there; until then it returns and waits for more.
    void answer(QTcpSocket *socket) {
        m_requests[socket] += socket->readAll();
        const QByteArray &request = m_requests[socket];
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line "GET /titled HTTP/1.1" split at spaces gives "/titled" as its second
        // part. value() returns an empty array when that part is absent, which ends in the 404
        // branch.
        const QByteArray path = request.split(' ').value(1);
        // Returns with the socket left open, so the client sees neither an answer nor a closed
        // connection and has to end the wait itself.
        if (path == "/slow")
            return;
        int status = 200;
        QByteArray body;
        if (path == "/titled")
            body = "<html><head><title>Release [notes] \\ 2</title></head></html>";
        else if (path == "/docs/untitled-page")
            body = "<html><body>no title</body></html>";
        else if (path == "/huge")
            body = "<title>Huge</title>" + QByteArray(2 * 1024 * 1024, 'x');
        else
            status = 404;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the written data has gone out, so even the 2 MB body of "/huge" is not cut
        // off here.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

QByteArray pngBytes(QColor color) {
    return MediaFixtures::png(QSize(24, 16), color);
}

class EditTextViewDropTest : public EditorTestSupport::EditorFixture {
protected:
    // cursorRect() is in viewport coordinates, which is why the events built from this point go to
    // the viewport and not to the editor itself.
    static QPoint pointAt(qsizetype position) {
        QTextCursor cursor(editor().document());
        cursor.setPosition(int(position));
        return editor().cursorRect(cursor).center();
    }
    // As a drag does: the entry makes the editor the drop's target.
    static void enter(QMimeData &data, qsizetype position) {
        // The event keeps a bare pointer to data, so the caller's object has to live until
        // sendEvent() returns.
        QDragEnterEvent event(pointAt(position), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor().viewport(), &event);
        ASSERT_TRUE(event.isAccepted());
    }
    // The point is worked out again after the enter event, from the layout as it is then. Whether
    // the drop was accepted is not checked here; the tests judge by the text that results.
    static void drop(QMimeData &data, qsizetype position) {
        enter(data, position);
        QDropEvent event(QPointF(pointAt(position)), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor().viewport(), &event);
    }
    // Counts characters with an attachment URL. An image or file is one U+FFFC character in the
    // text, so the result equals the number of attachments.
    static qsizetype attachments() {
        qsizetype found = 0;
        for (qsizetype i = 0; i < text().length(); ++i)
            if (text().attributedString().attribute(Key::attachmentUrl, i).isValid())
                ++found;
        return found;
    }
    static QString imageFile(const QString &folder, const char *name, QColor color) {
        const QString path = folder + u'/' + QString::fromLatin1(name);
        NoteTestSupport::writeFile(path, pngBytes(color));
        return path;
    }
};

} // namespace

TEST_F(EditTextViewDropTest, MovedTextIsSelectedWhereItLands) {
    const auto note = noteWith(QStringLiteral("Move.md"), "one two three");
    show(note);
    editor().setSelectedRange(TextRange(0, 4));
    editor().copy();
    std::unique_ptr<QMimeData> dragged(new QMimeData);
    // The clipboard owns its QMimeData, so the formats are copied one by one into an object that
    // belongs to the test.
    for (const QString &format : QGuiApplication::clipboard()->mimeData()->formats())
        dragged->setData(format, QGuiApplication::clipboard()->mimeData()->data(format));
    ASSERT_TRUE(dragged->hasFormat(PasteboardType::attributed));
    drop(*dragged, text().length());
    EXPECT_EQ(text().string(), QStringLiteral("two threeone "));
    // The text keeps its 13 characters. Taking "one " away from the front moves the drop point
    // from 13 to 9, where the same 4 characters are selected again.
    EXPECT_EQ(editor().selectedRange(), TextRange(9, 4));

    // A moved image keeps its file: shown again, not stored twice.
    const auto in = EditorTestSupport::folder();
    const QString images = in->url.toLocalFile() + QStringLiteral("/i");
    QDir().mkpath(images);
    imageFile(images, "pic.png", Qt::red);
    show(noteWith(in, QStringLiteral("Picture.md"), "![](i/pic.png)\nend"));
    ASSERT_TRUE(waitUntil([] { return attachments() == 1; }));
    // Two characters: the image and the line break after it.
    editor().setSelectedRange(TextRange(0, 2));
    editor().copy();
    QMimeData image;
    // Just the editor's own form is offered, with no URL and no text, so the image can come from
    // nothing else.
    image.setData(PasteboardType::attributed, QGuiApplication::clipboard()->mimeData()->data(PasteboardType::attributed));
    drop(image, text().length());
    // Of the 5 characters, "end" now fills 0 to 2, so the moved image sits at 3, the index the
    // next two checks read.
    EXPECT_EQ(text().string(), QStringLiteral("end\uFFFC\n"));
    EXPECT_TRUE(text().attributedString().attribute(Key::attachment, 3).isValid());
    EXPECT_EQ(text().attributedString().attribute(Key::attachmentUrl, 3).toUrl().toLocalFile(), images + QStringLiteral("/pic.png"));
    EXPECT_EQ(QDir(images).entryList(QDir::Files), QStringList{QStringLiteral("pic.png")});
}

TEST_F(EditTextViewDropTest, DroppedNoteBecomesOneWikiLinkStep) {
    const auto in = NoteTestSupport::registeredFolder();
    const auto target = noteWith(in, QStringLiteral("Target.md"), "target\n");
    const auto other = noteWith(in, QStringLiteral("Other.md"), "other\n");
    // A dropped note becomes a link if the library knows it, so both targets are added before the
    // drag.
    Storage::shared().add(QList<std::shared_ptr<Note>>{target, other});
    const auto note = noteWith(QStringLiteral("Links.md"), "see  here");
    show(note);
    // Taken before the drag so that the check further down can compare against it: hovering must
    // add no step, and the drop exactly one.
    const qsizetype steps = note->undoManager().count();

    QMimeData dragged;
    // Two notes are dragged, yet the text expected below links to the first alone.
    dragged.setData(PasteboardType::note, PasteboardType::encodeUrls({target->url(), other->url()}));
    // The caret follows the pointer while a note is dragged over the text.
    enter(dragged, 0);
    // Offset 4 lies between the two spaces of "see  here". The enter event was at 0, so a caret at
    // 4 can come from this move alone.
    QDragMoveEvent move(pointAt(4), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(editor().selectedRange(), TextRange(4, 0));

    drop(dragged, 4);
    ASSERT_TRUE(waitUntil([] { return text().string().contains(u"[["); }));
    EXPECT_EQ(text().string(), QStringLiteral("see [[Target]] here"));
    // The link was put in at 4 and "[[Target]]" is 10 characters long, so the caret stands right
    // behind it at 14.
    EXPECT_EQ(editor().selectedRange(), TextRange(14, 0));
    EXPECT_EQ(note->undoManager().count(), steps + 1);
    EXPECT_EQ(note->undoManager().undoText(), QStringLiteral("Insert Note Reference"));

    // A note the library does not know is not taken as a link.
    QMimeData unknown;
    unknown.setData(PasteboardType::note, PasteboardType::encodeUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/x.md"))}));
    drop(unknown, 0);
    // A link would go in on the zero-time step after the drop.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(text().string(), QStringLiteral("see [[Target]] here"));
}

TEST_F(EditTextViewDropTest, DroppedWebAddressesBecomeTitledLinksOrNothing) {
    WebPages pages;
    // Listens just long enough to be given a free port. Once it is closed, nothing answers there
    // and a connection to that address is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort()));
    closed.close();

    const auto note = noteWith(QStringLiteral("Web.md"), "");
    show(note);
    QMimeData dragged;
    // Six addresses for two links: a page with a title, one without, a 404, a refused connection,
    // a page that is too big although it has a title, and one that never answers.
    dragged.setUrls({pages.url(QStringLiteral("/titled")), pages.url(QStringLiteral("/docs/untitled-page")),
                     pages.url(QStringLiteral("/missing")), unreachable, pages.url(QStringLiteral("/huge")),
                     pages.url(QStringLiteral("/slow"))});
    drop(dragged, 0);
    // The slow page gives up after its time-out.
    ASSERT_TRUE(waitUntil([] { return !text().string().isEmpty(); }, 30000));
    // Brackets and backslashes in a title are escaped so that they cannot end the link text early.
    // The page without a title is named after the last part of its path. The links keep the order
    // of the dragged addresses, each with a blank line after it, and the four failed ones leave no
    // trace.
    EXPECT_EQ(text().string(), QStringLiteral("[Release \\[notes\\] \\\\ 2](%1)\n\n[untitled-page](%2)\n\n")
                                   .arg(pages.url(QStringLiteral("/titled")).toString(),
                                        pages.url(QStringLiteral("/docs/untitled-page")).toString()));
    EXPECT_EQ(note->undoManager().undoText(), QStringLiteral("Insert URLs"));
}

TEST_F(EditTextViewDropTest, DroppedAndChosenFilesAreCopiedIntoTheNotesFolder) {
    const auto note = noteWith(QStringLiteral("Pictures.md"), "");
    show(note);
    const QString outside = TestEnvironment::makeTempDir();
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(imageFile(outside, "red.png", Qt::red)),
                     QUrl::fromLocalFile(imageFile(outside, "..green.png", Qt::green))});
    drop(dragged, 0);
    ASSERT_TRUE(waitUntil([] { return attachments() == 2; }));
    // Dropped files have a blank line between them and nothing after the last, unlike the chosen
    // files below.
    EXPECT_EQ(text().string(), QStringLiteral("\uFFFC\n\n\uFFFC"));
    // A name from outside stays one plain name inside the note's folder.
    EXPECT_EQ(QDir(note->project()->url.toLocalFile() + QStringLiteral("/i")).entryList(QDir::Files),
              (QStringList{QStringLiteral("green.png"), QStringLiteral("red.png")}));

    // Three chosen files: each attachment with a line feed after it; a name taken gets a new one.
    const auto chosen = noteWith(QStringLiteral("Chosen.md"), "");
    show(chosen);
    // The second round picks "a.png" again, whose name the first round has already used in the
    // note's folder.
    for (const int files : {3, 1}) {
        // Empties the note by replacing all of it with nothing, so the attachment count starts at
        // 0 in each round.
        editor().selectAll();
        editor().insertText(AttributedString(), editor().selectedRange());
        window().window()->menuBar()->findChild<QAction *>(QStringLiteral("insertFileOrImage"))->trigger();
        // A QPointer, because the dialog is deleted after it closes: the wait below sees the
        // pointer turn null, where a plain one would dangle.
        QPointer<QFileDialog> dialog = editor().findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << "the window waits for no answer";
        dialog->setDirectory(outside);
        // Several names go into the dialog's field in quotes, separated by spaces, as in "a.png"
        // "b.png". They are bare names, so they are found through the directory set above.
        QStringList names;
        for (int i = 0; i < files; ++i)
            names.append(u'"' + QFileInfo(imageFile(outside, i == 0 ? "a.png" : i == 1 ? "b.png" : "c.png", Qt::gray)).fileName() + u'"');
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(names.join(u' '));
        // QFileDialog::accept() is protected; as a slot it can still be called by name.
        QMetaObject::invokeMethod(dialog, "accept");
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
        // The offscreen platform gives the window no activation back.
        QApplication::setActiveWindow(window().window());
        ASSERT_TRUE(waitUntil([&] { return attachments() == files; })) << files;
        // Three files have three line feeds after each, the last included; a single file has two.
        EXPECT_EQ(text().string(), files == 3 ? QStringLiteral("\uFFFC\n\n\n\uFFFC\n\n\n\uFFFC\n\n\n") : QStringLiteral("\uFFFC\n\n"));
        ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == window().window(); }));
    }
}

TEST_F(EditTextViewDropTest, ContextMenuOffersTheEditorsClipboardCommands) {
    const auto note = noteWith(QStringLiteral("Menu.md"), "- [ ] task\n");
    show(note);
    editor().setSelectedRange(TextRange(0, text().length()));
    // The click is at offset 1, inside the selection made above, and is given in viewport and in
    // screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pointAt(1), editor().viewport()->mapToGlobal(pointAt(1)));
    QApplication::sendEvent(editor().viewport(), &event);
    QMenu *menu = nullptr;
    // The menus of the menu bar can be top-level widgets too, so the right one is known by being
    // visible and holding the plain paste action.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QMenu *>(widget); found && found->isVisible() && found->findChild<QAction *>(QStringLiteral("pasteAsPlainText")))
                menu = found;
        return menu != nullptr;
    }));
    menu->findChild<QAction *>(QStringLiteral("edit-copy"))->trigger();
    // The selection includes the final line break, so the copy does too, unlike a copy made with
    // just a caret.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("- [ ] task\n")) << "the checkbox copies as its marker";
    menu->close();
}
