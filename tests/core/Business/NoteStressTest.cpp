// Notes shared between the main thread, the writers and loading threads, many times over.
// Each test is bounded in rounds and in time; threads meet only through the code under test,
// joins and the writer queues' own waits.
#include "core/Business/Note.h"
#include "core/Business/NoteSearchFields.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace NoteTestSupport;

namespace {

// Long enough for many rounds even under ThreadSanitizer, short enough for CI.
constexpr int timeLimitMs = 30'000;

// Runs `read` over and over on its own thread until the object goes.
class Reader {
public:
    explicit Reader(std::function<void()> read)
        : m_thread([this, read = std::move(read)] {
              while (!m_done.load(std::memory_order_acquire)) {
                  read();
                  m_reads.fetch_add(1, std::memory_order_relaxed);
              }
          }) {}
    ~Reader() { stop(); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Answers how many times `read` ran.
    long stop() {
        m_done.store(true, std::memory_order_release);
        if (m_thread.joinable())
            m_thread.join();
        return m_reads.load();
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<long> m_reads{0};
    std::thread m_thread;
};

// Everything the note list and the search read of a note.
void readAsTheListDoes(const Note &note) {
    (void)note.title();
    (void)note.preview();
    (void)note.url();
    (void)note.name();
    (void)note.fileName();
    (void)note.imageUrl();
    (void)note.isPinned();
    (void)note.modifiedLocalAt();
    (void)note.creationDate();
    (void)note.lastSaveError();
    (void)note.getURL();
    (void)note.isEncrypted();
    (void)note.getMeta();
    (void)NoteSearchFields::of(note);
}

class NoteStress : public testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setNoteExtension(QStringLiteral("md"));
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
        UserDefaultsManagement::setFirstLineAsTitle(true);
        // Writes follow each other at once: the real pause only spaces out file events.
        Storage::shared().setWriterPause([] {});
    }
    void TearDown() override {
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<Project> folder = registeredFolder();
    QDeadlineTimer deadline{timeLimitMs};
};

} // namespace

TEST_F(NoteStress, TypingWhileTheWriterWrites) {
    const auto note = registeredNoteFile(folder, QStringLiteral("Typing.md"), "# Typing\n");
    Reader list([&] { readAsTheListDoes(*note); });
    QString text = QStringLiteral("# Typing\n");
    for (int round = 0; round < 2000 && !deadline.hasExpired(); ++round) {
        text += QStringLiteral("word ");
        note->saveAttributed(AttributedString(text));
        // The editor's own reads between keystrokes.
        if (round % 16 == 0)
            note->loadPreviewInfo();
    }
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    EXPECT_GT(list.stop(), 0);
    EXPECT_EQ(readAll(note->url().toLocalFile()), text.toUtf8());
    EXPECT_EQ(note->lastSaveError(), std::nullopt);
    EXPECT_FALSE(note->isBlocked());
}

// Each round saves, queues a newer save and renames or moves the note at once, while the writer
// may be in the middle of either save.
TEST_F(NoteStress, RenamingAndMovingWhileSavesWait) {
    const auto other = registeredFolder();
    struct Round {
        std::shared_ptr<Note> note;
        QString oldPath;
        QString newPath;
        QByteArray last;
    };
    std::vector<Round> rounds;
    Reader list([&] {
        for (const auto &note : Storage::shared().getNotesBy(*folder))
            readAsTheListDoes(*note);
    });
    for (int round = 0; round < 300 && !deadline.hasExpired(); ++round) {
        const QString name = QStringLiteral("Round %1").arg(round);
        const auto note = registeredNoteFile(folder, name + QStringLiteral(".md"), "start");
        Round entry{note, note->url().toLocalFile(), QString(), QStringLiteral("new %1").arg(round).toUtf8()};
        note->saveAttributed(AttributedString(QStringLiteral("old %1").arg(round)));
        note->saveAttributed(AttributedString(QString::fromUtf8(entry.last)));
        if (round % 2 == 0) {
            note->rename(name + QStringLiteral(" renamed"));
            entry.newPath = folder->url.toLocalFile() + u'/' + name + QStringLiteral(" renamed.md");
        } else {
            entry.newPath = other->url.toLocalFile() + u'/' + name + QStringLiteral(".md");
            EXPECT_TRUE(note->move(QUrl::fromLocalFile(entry.newPath), other));
        }
        rounds.push_back(entry);
    }
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    list.stop();
    ASSERT_FALSE(rounds.empty());
    for (const Round &round : rounds) {
        EXPECT_EQ(round.note->url().toLocalFile(), round.newPath);
        EXPECT_EQ(readAll(round.newPath), round.last) << round.newPath.toStdString();
        EXPECT_FALSE(QFileInfo::exists(round.oldPath)) << "came back: " << round.oldPath.toStdString();
        EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(round.oldPath)), nullptr);
    }
}

// Threads load the notes' texts, titles and previews while the list and the search read them.
TEST_F(NoteStress, BackgroundLoadingWhileTheListReadsTitlesAndPreviews) {
    const QString base = folder->url.toLocalFile();
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) {
        writeFile(base + QStringLiteral("/n%1.md").arg(i),
                  QStringLiteral("Title %1\npreview %1 #tag%1 ![](i/p%1.png)\n").arg(i).toUtf8());
    }
    // Registered the way the start-up does, from the listing without the texts.
    const QList<std::shared_ptr<Note>> notes = folder->loadNotes(false);
    ASSERT_EQ(notes.size(), count);

    Storage &storage = Storage::shared();
    Reader list([&] {
        for (const auto &note : storage.getNotesBy(*folder))
            readAsTheListDoes(*note);
        SearchQuery query;
        query.setFilter(QStringLiteral("preview 1"));
        (void)storage.sortNotes(storage.filterNotes(query), nullptr, query);
    });
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t) {
        loaders.emplace_back([&, t] {
            for (int pass = 0; pass < 20 && !deadline.hasExpired(); ++pass) {
                for (int i = t; i < count; i += 2) {
                    const auto &note = notes.at(i);
                    if (pass % 2 == 0)
                        note->load(true);
                    else
                        note->forceLoad(false, true);
                }
            }
        });
    }
    for (std::thread &loader : loaders)
        loader.join();
    EXPECT_GT(list.stop(), 0);

    // As one load on one thread leaves them.
    for (const auto &note : notes) {
        const int i = note->fileName().mid(1).toInt();
        const auto alone = std::make_shared<Note>(note->url(), folder);
        alone->load(true);
        EXPECT_EQ(note->title(), QStringLiteral("Title %1").arg(i));
        EXPECT_EQ(note->title(), alone->title());
        EXPECT_EQ(note->preview(), alone->preview());
        EXPECT_EQ(note->imageUrl(), alone->imageUrl());
        EXPECT_EQ(note->contentString(), alone->contentString());
        EXPECT_EQ(note->tags(), QStringList{QStringLiteral("tag%1").arg(i)});
        EXPECT_TRUE(note->isLoaded());
    }
}

// Open encrypted notes with waiting edits are renamed, then the program quits: every pin is in
// the cache under the new name and every pack holds its last edit.
TEST_F(NoteStress, UnlockedEncryptedNotesRenamedAndQuitWithPinsKept) {
    constexpr int count = 6;
    std::vector<std::shared_ptr<Note>> notes;
    for (int i = 0; i < count; ++i) {
        const auto note = registeredNoteFile(folder, QStringLiteral("Secret %1.md").arg(i), "first\n");
        ASSERT_TRUE(note->encrypt(QStringLiteral("key %1").arg(i)));
        note->addPin(false);
        ASSERT_TRUE(note->unLock(QStringLiteral("key %1").arg(i)));
        notes.push_back(note);
    }
    Reader list([&] {
        for (const auto &note : notes)
            readAsTheListDoes(*note);
    });
    QStringList last(count, QStringLiteral("first\n"));
    for (int round = 0; round < 3 && !deadline.hasExpired(); ++round) {
        for (int i = 0; i < count; ++i) {
            const auto &note = notes.at(size_t(i));
            if (!note->isUnlocked()) {
                ASSERT_TRUE(note->unLock(QStringLiteral("key %1").arg(i)));
            }
            last[i] = QStringLiteral("edit %1 of %2\n").arg(round).arg(i);
            note->saveAttributed(AttributedString(last[i]));
            // Half of them are renamed with the edit still waiting; the others stay open.
            if (i % 2 == 0)
                note->rename(QStringLiteral("Secret %1 r%2").arg(i).arg(round));
        }
    }
    list.stop();
    Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
    Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();

    folder->isReadyForCacheSaving = true;
    testing::internal::CaptureStdout();
    folder->saveCache();
    testing::internal::GetCapturedStdout();
    const std::optional<QList<NoteMeta>> records = folder->loadCache();
    ASSERT_TRUE(records);
    for (int i = 0; i < count; ++i) {
        const auto &note = notes.at(size_t(i));
        const auto record = std::find_if(records->cbegin(), records->cend(),
                                         [&](const NoteMeta &meta) { return meta.url == note->url(); });
        ASSERT_NE(record, records->cend()) << note->url().toLocalFile().toStdString();
        EXPECT_TRUE(record->pinned) << note->url().toLocalFile().toStdString();
        EXPECT_TRUE(record->title.isEmpty());

        if (note->isUnlocked()) {
            ASSERT_TRUE(note->lock());
        }
        ASSERT_TRUE(note->unLock(QStringLiteral("key %1").arg(i)));
        EXPECT_EQ(note->content().string(), last[i]);
        ASSERT_TRUE(note->lock());
    }
    // Nothing is left under an old name.
    EXPECT_EQ(QDir(folder->url.toLocalFile()).entryList(QDir::Files).size(), count);
}
