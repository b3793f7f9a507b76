#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PictureFiles.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/MultipartParts.h"
#include "tests/support/OpenedUrls.h"
#include "tests/support/PublishingServiceStandIn.h"
#include "tests/support/StandardOutputCapture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

// A secret service that is not there.
class MissingSecretStore : public MemorySecretStore {
public:
    // Reading and storing both fail, so a key can neither be found nor be created and kept while
    // this store is the shared one.
    qint32 copyFirst(const Attributes &, QByteArray &) override { return SecretStore::notAvailable; }
    qint32 add(const Attributes &, const QByteArray &) override { return SecretStore::notAvailable; }
};

// The window and its library are set up once for the suite, while service and opened are plain
// members: gtest builds a new fixture object per test, so the recorded requests and opened
// addresses start empty each time.
class WebPublishing : public SecretsWindowSuite {
protected:
    static void SetUpTestSuite() {
        startWithSecrets([](const QString &root) {
            PictureFiles::write(root + QStringLiteral("/i/map.png"), Qt::blue);
            PictureFiles::write(root + QStringLiteral("/i/cat.png"), Qt::red);
            PictureFiles::write(root + QStringLiteral("/i/gone.png"), Qt::green);
            // The map is referenced twice, so this note has three attachments from two files; the
            // create test relies on the order map, cat, map.
            NoteTestSupport::writeFile(root + QStringLiteral("/Trip.md"),
                                       "# Trip\n\n![map](i/map.png)\n\n![cat](i/cat.png)\n\n![map again](i/map.png)\n");
            // This picture belongs to one note alone, because a test deletes the file; the other
            // notes stay publishable afterwards.
            NoteTestSupport::writeFile(root + QStringLiteral("/Gone.md"), "# Gone\n\n![](i/gone.png)\n");
            // Links the folder may have come with by git pull or import.
            const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
            // The text is a marker that the links test searches for in the request body.
            NoteTestSupport::writeFile(outside + QStringLiteral("/id_rsa"), "OUTSIDE SECRET");
            // The four links cover a target outside the library, one inside it, one that does not
            // exist and one that points to itself. The names all end in .png, so the name alone
            // does not tell them apart.
            for (const auto &[link, target] : {std::pair{"/i/evil.png", outside + QStringLiteral("/id_rsa")},
                                               std::pair{"/i/same.png", root + QStringLiteral("/i/cat.png")},
                                               std::pair{"/i/dangling.png", outside + QStringLiteral("/nowhere.png")},
                                               std::pair{"/i/loop.png", root + QStringLiteral("/i/loop.png")}})
                QFile::link(target, root + QString::fromUtf8(link));
            NoteTestSupport::writeFile(root + QStringLiteral("/Links.md"),
                                       "# Links\n\n![](i/evil.png)\n\n![](i/same.png)\n\n![](i/dangling.png)\n\n"
                                       "![](i/loop.png)\n");
        });
        // Set once for the suite, and SetUp does not repeat it, so a test that changes the web
        // path has to put it back.
        UserDefaultsManagement::setWebPath(QStringLiteral("https://pages.example/"));
    }

    void SetUp() override {
        // The service is a new object in each test, so its address has to be handed to the
        // settings again.
        UserDefaultsManagement::setApiPath(service.apiPath());
        AppTestSupport::setPublishingTimeout(mainController(), 5000);
        // A known text to compare with: a test that still finds "before" knows that no page
        // address was copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // The alerts belong to a window that outlives the test, so one left open would be taken for an
    // alert of the next test.
    void TearDown() override { closeAlerts(); }

    static ViewController &mainController() { return *s_window->viewController(); }
    static EditorViewController &controller() { return hostOf<EditorViewController>(mainController()); }

    // The note in the main editor, its attachments loaded.
    static std::shared_ptr<Note> show(const char *name) {
        const std::shared_ptr<Note> note = SelectionLibrary::note(name);
        EXPECT_NE(note, nullptr) << name;
        if (!note)
            return nullptr;
        widgets().mainEditor()->fill(note, false, true);
        // The publishing commands take no note as argument and work on what the editor shows, so
        // the checks that follow mean something only if this is the current note.
        EXPECT_EQ(controller().getCurrentNote(), note);
        return note;
    }

    // Runs the command, waits until the service saw one more request, then until `handled` holds:
    // the reply's effect. A reply meant to change nothing has no effect to wait for; then a while
    // passes in which one would show.
    void sendAndWait(const std::function<void()> &command, const std::function<bool()> &handled = {}) {
        // Counted before the command runs, so that requests from earlier steps of the same test
        // cannot end the wait.
        const qsizetype before = service.requests.size();
        command();
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(waitUntil([&] { return service.requests.size() > before; }, 10000));
        if (handled)
            ASSERT_TRUE(waitUntil(handled, 10000));
        else
            AppTestSupport::idleFor(150);
    }

    static bool alertShown() {
        // A box that was closed can remain a child of the window, which is why only visible ones
        // count.
        const QList<QMessageBox *> boxes = s_window->window()->findChildren<QMessageBox *>();
        return std::any_of(boxes.begin(), boxes.end(), [](const QMessageBox *box) { return box->isVisible(); });
    }

    // The window-modal alerts over the main window, as "text\ninformative", then closed.
    static QStringList closeAlerts() {
        QStringList texts;
        for (QMessageBox *box : s_window->window()->findChildren<QMessageBox *>()) {
            if (!box->isVisible())
                continue;
            // Checked here for each alert that is closed, so tests that compare only the texts
            // cover the modality and the icon as well.
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            // Both texts become one string, for example "Web publishing error\nEmpty response", so
            // a single comparison covers the title line and the reason.
            texts.append(box->text() + u'\n' + box->informativeText());
            box->close();
        }
        return texts;
    }

    static QString boundaryOf(const RecordedRequest &request) {
        // Anchored at both ends, so the header may hold nothing beyond the type and the boundary.
        // Group 1 is the boundary without the text before it; when nothing matches, the test is
        // marked failed and an empty string is returned.
        static const QRegularExpression type(QStringLiteral(
            "^multipart/form-data; boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
        const auto match = type.match(QString::fromUtf8(request.headers.value("content-type")));
        EXPECT_TRUE(match.hasMatch()) << request.headers.value("content-type").toStdString();
        return match.captured(1);
    }

    // The parts as "name" for fields and "name=filename (type)" for files.
    static QStringList partsOf(const RecordedRequest &request, QMap<QByteArray, QByteArray> *fields = nullptr) {
        const auto parts = parseMultipart(request.body, boundaryOf(request).toUtf8());
        EXPECT_TRUE(parts) << request.body.left(400).toStdString();
        QStringList names;
        // A body that cannot be parsed gives an empty list here, so the caller's comparison of
        // names fails too instead of reading a missing value.
        for (const MultipartPart &part : parts.value_or(QList<MultipartPart>{})) {
            // Only a part without a file name counts as a field. Its data goes into the map if the
            // caller passed one; a repeated name would overwrite the map entry but still appear
            // twice in the list.
            if (!part.filename) {
                names.append(QString::fromUtf8(part.name));
                if (fields)
                    fields->insert(part.name, part.data);
            } else {
                names.append(QString::fromUtf8(part.name + '=' + *part.filename + " (" + part.contentType + ')'));
            }
        }
        return names;
    }

    PublishingServiceStandIn service;
    OpenedUrls opened{{QStringLiteral("https"), QStringLiteral("http")}};
};

} // namespace

// The phases build on each other: no identifier leads to create, the "n1" from that reply leads to
// update, and delete takes the note back to having none.
TEST_F(WebPublishing, CreatesThenUpdatesThenDeletesThePage) {
    const std::shared_ptr<Note> note = show("/Trip.md");
    // Three, not two: the repeated map counts once per reference, and the part list below depends
    // on it.
    ASSERT_EQ(getImagesAndFiles(note->content()).size(), 3);
    // An identifier left by another test would turn the first publish into an update.
    note->setApiId(std::nullopt);
    const std::optional<int> row = widgets().noteListView()->getIndex(note);
    ASSERT_TRUE(row);
    QList<int> redrawn;
    // The lambda writes to a local list while the model lives on. Being declared after the list,
    // this object is destroyed first and takes the connection with it.
    const QObject context;
    QObject::connect(widgets().noteListView()->model(), &QAbstractItemModel::dataChanged, &context,
                     [&](const QModelIndex &from) { redrawn.append(from.row()); });

    // A first publish creates, with the key alone, the attachments in text order, page and archive.
    service.replies = {{200, R"({"id":"n1"})"}};
    // Opening the address serves as the sign that the reply was handled, not merely that the
    // request arrived.
    sendAndWait([] { controller().uploadWebNote(); }, [&] { return !opened.urls.isEmpty(); });
    // The reference is used only until the next request is sent, since appending to the list may
    // move its elements.
    const RecordedRequest &create = service.requests.last();
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.target, "/api/?method=create");
    QMap<QByteArray, QByteArray> fields;
    // One series of numbers runs through attachments, page and archive: three pictures take 1 to
    // 3, so the page is entity_4 and the archive entity_5. The archive is named after the note,
    // Trip.md giving Trip.zip.
    EXPECT_EQ(partsOf(create, &fields),
              (QStringList{QStringLiteral("key"), QStringLiteral("entity_1=map.png (image/png)"),
                           QStringLiteral("entity_2=cat.png (image/png)"), QStringLiteral("entity_3=map.png (image/png)"),
                           QStringLiteral("entity_4=index.html (text/html)"), QStringLiteral("entity_5=Trip.zip (application/zip)")}));
    // If the settings had no key, the "?" keeps the comparison from passing with an empty field on
    // one side and an empty default on the other.
    EXPECT_EQ(QString::fromUtf8(fields.value("key")), UserDefaultsManagement::uploadKey().value_or(QStringLiteral("?")));
    EXPECT_EQ(fields.value("key").size(), 20);

    // The identifier is kept with the folder, the address copied and opened, the row redrawn.
    EXPECT_EQ(note->apiId(), QStringLiteral("n1"));
    // The public address is the web path, then the identifier, then a closing slash.
    const QUrl address(QStringLiteral("https://pages.example/n1/"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address.toString());
    EXPECT_EQ(opened.urls, QList<QUrl>{address});
    EXPECT_TRUE(waitUntil([&] { return redrawn.contains(*row); }));
    const std::shared_ptr<Project> folder = note->project();
    // The value in memory is dropped before reloading, so finding the identifier again shows that
    // it was stored and not just remembered.
    folder->settings.notesAPI.reset();
    folder->reloadSettings();
    ASSERT_TRUE(folder->settings.notesAPI);
    EXPECT_EQ(folder->settings.notesAPI->value(note->name()), QStringLiteral("n1"));

    // The next publish updates that page.
    service.replies = {{200, R"({"id":"n1"})"}};
    // The list of opened addresses still holds the one from the create step, so the update is done
    // when there are two.
    sendAndWait([] { controller().uploadWebNote(); }, [&] { return opened.urls.size() == 2; });
    EXPECT_EQ(service.requests.last().target, "/api/?method=update");
    // The map is reused, and entries of the previous request would otherwise remain beside the new
    // ones.
    fields.clear();
    const QStringList update = partsOf(service.requests.last(), &fields);
    EXPECT_EQ(update.mid(0, 2), (QStringList{QStringLiteral("key"), QStringLiteral("note_id")}));
    // The key and note_id, plus the same five files as in the create request.
    EXPECT_EQ(update.size(), 7);
    EXPECT_EQ(fields.value("note_id"), "n1");

    // Unpublishing sends the key and the identifier, no files, and clears it.
    redrawn.clear();
    service.replies = {{200, R"({"id":"n1"})"}};
    sendAndWait([] { controller().removeWebNote(); }, [&] { return !note->apiId().has_value(); });
    EXPECT_EQ(service.requests.last().target, "/api/?method=delete");
    fields.clear();
    // The whole list is compared, so a file part sent along with the two fields would fail here.
    EXPECT_EQ(partsOf(service.requests.last(), &fields), (QStringList{QStringLiteral("key"), QStringLiteral("note_id")}));
    EXPECT_EQ(fields.value("note_id"), "n1");
    EXPECT_EQ(note->apiId(), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return redrawn.contains(*row); }));
    folder->reloadSettings();
    // Either the folder keeps no identifiers at all or its map lacks this note; both count as
    // cleared.
    EXPECT_FALSE(folder->settings.notesAPI && folder->settings.notesAPI->contains(note->name()));

    // Without an identifier there is nothing to unpublish.
    const qsizetype sent = service.requests.size();
    controller().removeWebNote();
    // Nothing should happen, so there is no event to wait for; a pause gives a stray request time
    // to arrive before the count is compared.
    AppTestSupport::idleFor(300);
    EXPECT_EQ(service.requests.size(), sent);
    EXPECT_TRUE(closeAlerts().isEmpty());
}

// Of the files the note's folder links to, only one inside the folder is sent: never a target
// outside it, and nothing for a dangling link or a loop.
TEST_F(WebPublishing, LinksSendOnlyFilesInsideTheNotesFolder) {
    const std::shared_ptr<Note> note = show("/Links.md");
    note->setApiId(std::nullopt);
    service.replies = {{200, R"({"id":"links"})"}};
    sendAndWait([] { controller().uploadWebNote(); });
    const RecordedRequest &create = service.requests.last();
    // Links that are left out use up no number: same.png comes second in the text but is entity_1,
    // and page and archive follow as 2 and 3.
    EXPECT_EQ(partsOf(create), (QStringList{QStringLiteral("key"), QStringLiteral("entity_1=same.png (image/png)"),
                                            QStringLiteral("entity_2=index.html (text/html)"),
                                            QStringLiteral("entity_3=Links.zip (application/zip)")}));
    // Part names do not show whose bytes were sent, so the raw body is searched for the marker as
    // well.
    EXPECT_FALSE(create.body.contains("OUTSIDE SECRET"));
    EXPECT_TRUE(closeAlerts().isEmpty());
}

// In the order the reply is checked: the answer, the body, its form, the error, the identifier.
TEST_F(WebPublishing, RepliesDecideTheAlertAndTheIdentifier) {
    const QString down = QStringLiteral("Quirnel server is down at this moment, please try later");
    const std::optional<QString> none;
    const auto id = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // Each row names the command, the reply, the identifier before, the alert expected and the
    // identifier after. An error text wins over an id in the same reply, so "Quota reached" keeps
    // "old" although "new" came with it. A reply of the wrong form changes nothing and raises no
    // alert. When unpublishing, "No such note" keeps the identifier, while "Wrong key" shows its
    // alert and still clears it.
    const struct {
        bool unpublish;
        ScriptedReply reply;
        std::optional<QString> idBefore;
        std::optional<QString> alert;
        std::optional<QString> idAfter;
    } cases[] = {
        {false, {500, R"({"error":"Disk full"})"}, none, down, none},
        {false, {200, "", true}, id("old"), down, id("old")},
        {false, {200, ""}, none, QStringLiteral("Empty response"), none},
        {false, {200, "not json"}, none, none, none},
        {false, {200, R"({"id":7})"}, none, none, none},
        {false, {200, "{\"id\":\"n\xff\"}"}, none, none, none},
        {false, {200, R"({"error":"Quota reached","id":"new"})"}, id("old"), QStringLiteral("Quota reached"), id("old")},
        {false, {200, "{}"}, none, none, none},
        {false, {200, R"({"id":null,"error":null})"}, none, none, none},
        {false, {201, R"({"id":"new"})"}, none, none, id("new")},
        {true, {404, R"({"id":"old"})"}, id("old"), down, id("old")},
        {true, {200, R"({"error":"No such note"})"}, id("old"), QStringLiteral("No such note"), id("old")},
        {true, {200, R"({"error":"Wrong key"})"}, id("old"), QStringLiteral("Wrong key"), none},
        {true, {200, R"({"id":"old"})"}, id("old"), none, none},
        {true, {200, "{}"}, id("old"), none, id("old")},
    };
    const std::shared_ptr<Note> note = show("/Trip.md");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.reply.body.toStdString() + " status " + std::to_string(row.reply.status)
                     + (row.unpublish ? " unpublish" : " publish"));
        // A silent service ends only by the timeout, so its row gets a short one; the others get a
        // long one so that a slow run is not mistaken for silence.
        AppTestSupport::setPublishingTimeout(mainController(), row.reply.silent ? 400 : 5000);
        note->setApiId(row.idBefore);
        // The checks at the end of the loop expect exactly one opened address or none, and a known
        // clipboard, so both start afresh for each row.
        opened.urls.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        service.replies = {row.reply};
        // The alert, else the new identifier; a silent service's reply is its time running out.
        std::function<bool()> handled;
        // A row with neither an alert nor a changed identifier, such as publishing with the reply
        // {}, leaves this empty, and sendAndWait then just lets time pass.
        if (row.alert)
            handled = alertShown;
        else if (row.idAfter != row.idBefore)
            handled = [&] { return note->apiId() == row.idAfter; };
        sendAndWait([&] { row.unpublish ? controller().removeWebNote() : controller().uploadWebNote(); }, handled);
        const QStringList alerts = closeAlerts();
        if (row.alert)
            EXPECT_EQ(alerts, QStringList{QStringLiteral("Web publishing error\n") + *row.alert});
        else
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
        EXPECT_EQ(note->apiId(), row.idAfter);
        // Until the service gave an identifier the clipboard is left alone.
        const bool published = !row.unpublish && row.idAfter && row.idAfter != row.idBefore;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), published ? QStringLiteral("https://pages.example/new/") : QStringLiteral("before"));
        EXPECT_EQ(opened.urls.size(), published ? 1 : 0);
    }

    // The service's identifier stays one path segment below the public address.
    note->setApiId(std::nullopt);
    service.replies = {{200, R"({"id":"x/../../evil?y"})"}};
    sendAndWait([] { controller().uploadWebNote(); }, [&] { return !opened.urls.isEmpty(); });
    // The slashes become %2F and the question mark %3F, while the dots stay. With no bare slash
    // left, the dots cannot climb out of the path and the y does not become a query.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://pages.example/x%2F..%2F..%2Fevil%3Fy/"));
    note->setApiId(std::nullopt);
}

TEST_F(WebPublishing, WithoutAServiceTheAlertSaysSo) {
    const QStringList noService{QStringLiteral("Web publishing error\nNo publishing service is set up")};
    const std::shared_ptr<Note> trip = show("/Trip.md");
    // Kept for the rows below and for restoring the setting at the end.
    const QString pages = UserDefaultsManagement::webPath();
    // The rows fail for different reasons: no service address, one without scheme and host, one
    // with a scheme other than http or https, and a usable service without a web path. All must
    // lead to the same alert.
    const struct {
        QString api, web;
    } deployments[] = {
        // What a build without configuration has.
        {QString(), QString()},
        {QString(), pages},
        {QStringLiteral("api/"), pages},
        {QStringLiteral("/api/"), pages},
        {QStringLiteral("ftp://127.0.0.1/api/"), pages},
        // The service without the address of its pages cannot give the page's address.
        {service.apiPath(), QString()},
    };
    for (const auto &deployment : deployments) {
        SCOPED_TRACE(deployment.api.toStdString() + " | " + deployment.web.toStdString());
        UserDefaultsManagement::setApiPath(deployment.api);
        UserDefaultsManagement::setWebPath(deployment.web);
        trip->setApiId(std::nullopt);
        // Called directly, since sendAndWait would wait for a request that must not come.
        controller().uploadWebNote();
        ASSERT_TRUE(AppTestSupport::waitUntil([&] { return s_window->window()->findChild<QMessageBox *>() != nullptr; }));
        // The picture is taken for the first row only, and before closeAlerts, while the alert is
        // still open.
        if (deployment.api.isEmpty() && deployment.web.isEmpty()) {
            QMessageBox *alert = s_window->window()->findChild<QMessageBox *>();
            // Saving an image does not create missing folders.
            QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
            EXPECT_TRUE(alert->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/web-no-service.png")));
        }
        EXPECT_EQ(closeAlerts(), noService);
        EXPECT_TRUE(service.requests.isEmpty());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
    // A page published before cannot be taken down either; the note keeps its identifier.
    UserDefaultsManagement::setApiPath(QString());
    trip->setApiId(QStringLiteral("kept"));
    controller().removeWebNote();
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return s_window->window()->findChild<QMessageBox *>() != nullptr; }));
    EXPECT_EQ(closeAlerts(), noService);
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_EQ(trip->apiId(), QStringLiteral("kept"));
    trip->setApiId(std::nullopt);
    // SetUp restores only the service address, so later tests need the web path back from here.
    UserDefaultsManagement::setWebPath(pages);
}

TEST_F(WebPublishing, NothingIsSentWithoutKeyOrReadableFiles) {
    const std::shared_ptr<Note> trip = show("/Trip.md");
    trip->setApiId(std::nullopt);

    // Without the secret store there is no key to send; the store's failure is logged.
    {
        StandardOutputCapture output;
        // The shared store is global to the process, so it is swapped just for this block.
        SecretStore::setShared(std::make_shared<MissingSecretStore>());
        controller().uploadWebNote();
        // The pause comes before the working store returns, so that a delayed key lookup still
        // meets the missing one.
        AppTestSupport::idleFor(200);
        // A working store has to be back for the second half; otherwise the missing key could also
        // explain why nothing is sent there.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        EXPECT_TRUE(service.requests.isEmpty());
        EXPECT_TRUE(output.text().contains(QStringLiteral("Upload key: "))) << output.text().toStdString();
    }

    // An attachment whose file went away stops the whole request.
    const std::shared_ptr<Note> gone = show("/Gone.md");
    ASSERT_EQ(getImagesAndFiles(gone->content()).size(), 1);
    // Removed only after the note was shown and its attachment counted, so the text still refers
    // to a file that no longer exists.
    ASSERT_TRUE(QFile::remove(SelectionLibrary::root() + QStringLiteral("/i/gone.png")));
    controller().uploadWebNote();
    AppTestSupport::idleFor(300);
    // This failure is quiet: no request, no identifier, an untouched clipboard and no alert.
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_EQ(gone->apiId(), std::nullopt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(closeAlerts().isEmpty());
}
