#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/OperationQueue.h"
#include "core/TextAttachment.h"
#include "core/TextObjectFormat.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace NoteTestSupport;
namespace Key = AttributedStringKey;

void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

QByteArray imageBytes(QSize size, const char *format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A note of a registered folder in an editor's storage, with the editor's picture queue.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::setImagesWidth(450);
        folder = registeredFolder();
        base = folder->url.toLocalFile();
        writeFile(base + QStringLiteral("/Note.md"));
        note = std::make_shared<Note>(QUrl::fromLocalFile(base + QStringLiteral("/Note.md")), folder);
        note->load(false);
        processor.setNoteProvider([this] { return note; });
        processor.setImagesLoaderQueue(queue.get());
        storage.setDelegate(&processor);
    }
    void load(const QString &markdown) {
        AttributedString text(markdown);
        loadAttachments(text, attachmentContext(*note));
        storage.setAttributedString(text);
    }
    TextAttachmentRef attachmentAt(qsizetype location) const {
        return storage.attributedString().attribute(Key::attachment, location).value<TextAttachmentRef>();
    }
    qsizetype find(const QString &text) const { return storage.string().indexOf(text); }
    // Every decoding done, and what it gave installed.
    void drain() {
        queue->waitUntilAllOperationsAreFinished();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<Project> folder;
    QString base;
    std::shared_ptr<Note> note;
    std::unique_ptr<OperationQueue> queue = TextStorageProcessor::makeImagesLoaderQueue();
    TextStorageProcessor processor;
    TextStorage storage;
};

TEST_F(Pictures, ImagesAndPlacardsAreShownAtTheirSize) {
    writeFile(base + QStringLiteral("/i/wide.png"), imageBytes(QSize(900, 300), "PNG"));
    writeFile(base + QStringLiteral("/i/small.jpg"), imageBytes(QSize(200, 100), "JPEG"));
    writeFile(base + QStringLiteral("/i/corrupt.png"), QByteArray("not a picture at all"));
    writeFile(base + QStringLiteral("/files/report.pdf"), QByteArray(2048, 'x'));
    load(QStringLiteral("![](i/wide.png)\n![](i/small.jpg)\n![](i/corrupt.png)\n![](files/report.pdf)\n![](i/gone.png)\n"));
    const TextAttachmentRef wide = attachmentAt(0);
    const TextAttachmentRef small = attachmentAt(2);
    const TextAttachmentRef corrupt = attachmentAt(4);
    const TextAttachmentRef placard = attachmentAt(6);
    const TextAttachmentRef gone = attachmentAt(8);
    ASSERT_TRUE(wide && small && corrupt && placard && gone);
    // Decoded on the queue: nothing is there yet.
    EXPECT_TRUE(wide->image.isNull() && small->image.isNull() && placard->image.isNull());

    drain();
    EXPECT_FALSE(wide->image.isNull());
    EXPECT_EQ(wide->bounds, QRectF(0, 0, 450, 150));
    EXPECT_FALSE(small->image.isNull());
    EXPECT_EQ(small->bounds, QRectF(0, 0, 200, 100));
    EXPECT_TRUE(corrupt->image.isNull());
    EXPECT_TRUE(corrupt->bounds.isNull());
    EXPECT_TRUE(gone->image.isNull());
    EXPECT_TRUE(gone->bounds.isNull());

    const NoteAttachment file(QUrl::fromLocalFile(base + QStringLiteral("/files/report.pdf")));
    const QString caption = file.getImageText();
    EXPECT_TRUE(caption.contains(QStringLiteral("report.pdf \u2013 2048 bytes"))) << caption.toStdString();
    EXPECT_FALSE(placard->image.isNull());
    EXPECT_DOUBLE_EQ(placard->bounds.height(), UserDefaultsManagement::noteFont().pointSizeF() + 6);
    EXPECT_NEAR(placard->bounds.width(), file.getImageWidth(caption), 1);
}

// Opening steps over each run of the note a bounded number of times: a note twice as long,
// with twice the pictures, costs about twice the steps, never four times.
TEST_F(Pictures, OpeningWorkGrowsWithTheNoteAlone) {
    writeFile(base + QStringLiteral("/i/photo.png"), imageBytes(QSize(40, 30), "PNG"));
    const auto stepsToOpen = [&](int days) {
        QString markdown;
        for (int day = 0; day < days; ++day)
            markdown += QStringLiteral("## Day %1\n\nA walk by the *river*, a #garden note and a [map](https://example.org/%1).\n\n"
                                       "![](i/photo.png)\n\n- [ ] water the **beans**\n- [x] call `home`\n\n")
                            .arg(day);
        const qsizetype before = AttributedString::runsStepped();
        load(markdown);
        return AttributedString::runsStepped() - before;
    };
    const qsizetype once = stepsToOpen(200);
    const qsizetype twice = stepsToOpen(400);
    EXPECT_GT(twice, once);
    EXPECT_LT(double(twice) / double(once), 2.2) << once << " steps, then " << twice;
}

// Decoding waits for the queue; what it finds for an earlier text is dropped.
TEST_F(Pictures, ResultsForAnotherTextChangeNothing) {
    writeFile(base + QStringLiteral("/i/a.png"), imageBytes(QSize(50, 40), "PNG"));
    queue->setMaxConcurrentOperationCount(1);
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    queue->addOperation([opened] { opened.wait(); });

    load(QStringLiteral("![](i/a.png) and ![](i/a.png)\n"));
    const TextAttachmentRef first = attachmentAt(0);
    EXPECT_EQ(queue->operationCount(), 3);
    load(QStringLiteral("Another text altogether\n"));
    open.set_value();
    drain();
    EXPECT_TRUE(first->image.isNull());
    EXPECT_EQ(storage.string(), QStringLiteral("Another text altogether\n"));
}

// Pictures decoded after typing moved their attachments still reach them, each looked for
// near its old place: twice the note costs about twice the steps, not four times.
TEST_F(Pictures, MovedAttachmentsAreFoundNearWhereTheyWere) {
    writeFile(base + QStringLiteral("/i/a.png"), imageBytes(QSize(40, 30), "PNG"));
    queue->setMaxConcurrentOperationCount(1);
    const auto stepsToInstall = [&](int pictures) {
        std::promise<void> open;
        queue->addOperation([opened = open.get_future().share()] { opened.wait(); });
        QString markdown;
        for (int i = 0; i < pictures; ++i)
            markdown += QStringLiteral("Line %1 of a walk by the river, with a picture: ![](i/a.png)\n").arg(i);
        load(markdown);
        storage.replaceCharacters(TextRange(0, 0), QStringLiteral("Typed first. "));
        open.set_value();
        const qsizetype before = AttributedString::runsStepped();
        drain();
        const qsizetype steps = AttributedString::runsStepped() - before;
        qsizetype shown = 0;
        storage.attributedString().enumerateAttribute(Key::attachment, TextRange(0, storage.length()),
                                                      [&](const QVariant &value, TextRange, bool &) {
                                                          const auto attachment = value.value<TextAttachmentRef>();
                                                          shown += attachment && !attachment->image.isNull();
                                                      });
        EXPECT_EQ(shown, pictures);
        return steps;
    };
    const qsizetype once = stepsToInstall(1000);
    const qsizetype twice = stepsToInstall(2000);
    EXPECT_LT(double(twice) / double(once), 2.2) << once << " steps, then " << twice;
}

TEST_F(Pictures, PastedBytesAreStoredInTheNotesFolder) {
    load(QStringLiteral("Hello\n"));
    const QByteArray bytes = imageBytes(QSize(30, 20), "PNG");
    storage.replaceCharacters(TextRange(6, 0), build(bytes, QStringLiteral("shot.png")));

    const AttributedString &text = storage.attributedString();
    EXPECT_EQ(text.attribute(Key::attachmentUrl, 6).toUrl(), QUrl::fromLocalFile(base + QStringLiteral("/i/shot.png")));
    EXPECT_EQ(text.attribute(Key::attachmentPath, 6).toString(), QStringLiteral("i/shot.png"));
    EXPECT_FALSE(text.attribute(Key::attachmentSave, 6).isValid());
    EXPECT_EQ(readAll(base + QStringLiteral("/i/shot.png")), bytes);
    // The document holds the same attachment: copying or editing next to it keeps its file.
    const QTextBlock block = storage.document()->findBlock(6);
    const QTextCharFormat format = block.begin().fragment().charFormat();
    EXPECT_EQ(TextObjectFormat::attributes(format).value(Key::attachmentPath).toString(), QStringLiteral("i/shot.png"));
    EXPECT_FALSE(TextObjectFormat::attributes(format).contains(Key::attachmentSave));
    EXPECT_TRUE(unloadImagesAndFiles(text).string().contains(QStringLiteral("![](i/shot.png)")));

    drain();
    EXPECT_EQ(attachmentAt(6)->bounds, QRectF(0, 0, 30, 20));
}

// Bytes that cannot be written stay on the attachment, are never saved as an empty link and
// are stored at a later edit.
TEST_F(Pictures, UnwritableBytesWaitForTheNextEdit) {
    load(QStringLiteral("Hello\n"));
    writeFile(base + QStringLiteral("/i"), QByteArray("a file where the folder belongs"));
    const QByteArray bytes = imageBytes(QSize(30, 20), "PNG");
    {
        StandardOutputCapture output;
        storage.replaceCharacters(TextRange(6, 0), build(bytes, QStringLiteral("shot.png")));
        EXPECT_TRUE(output.text().contains(QStringLiteral("Attachment error: "))) << output.text().toStdString();
    }
    EXPECT_EQ(storage.attributedString().attribute(Key::attachmentSave, 6).toByteArray(), bytes);
    EXPECT_FALSE(unloadImagesAndFiles(storage.attributedString()).string().contains(QStringLiteral("![]()")));

    QFile::remove(base + QStringLiteral("/i"));
    storage.replaceCharacters(TextRange(0, 0), QStringLiteral("Oh, "));
    EXPECT_EQ(storage.attributedString().attribute(Key::attachmentPath, 10).toString(), QStringLiteral("i/shot.png"));
    EXPECT_EQ(readAll(base + QStringLiteral("/i/shot.png")), bytes);
}

// A copy of an attachment within its note points at the same file; no second file is made.
TEST_F(Pictures, CopiesInsideTheNoteKeepTheirFile) {
    const QByteArray bytes = imageBytes(QSize(30, 20), "PNG");
    writeFile(base + QStringLiteral("/i/a.png"), bytes);
    load(QStringLiteral("![](i/a.png)\n"));
    // As pasted: a new attachment for the same file, carrying its bytes.
    const auto pasted = [&](const QByteArray &pending) {
        AttributedString copy = makeAttachmentString(QUrl::fromLocalFile(base + QStringLiteral("/i/a.png")), QString(),
                                                     QStringLiteral("i/a.png"));
        copy.addAttribute(Key::attachmentSave, pending, TextRange(0, 1));
        return copy;
    };
    storage.replaceCharacters(TextRange(2, 0), pasted(bytes));
    EXPECT_EQ(QDir(base + QStringLiteral("/i")).entryList(QDir::Files), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(storage.attributedString().attribute(Key::attachmentPath, 2).toString(), QStringLiteral("i/a.png"));
    EXPECT_FALSE(storage.attributedString().attribute(Key::attachmentSave, 2).isValid());

    // Other bytes under the same name are another file.
    storage.replaceCharacters(TextRange(3, 0), pasted(imageBytes(QSize(8, 8), "PNG")));
    EXPECT_EQ(QDir(base + QStringLiteral("/i")).entryList(QDir::Files).size(), 2);
    EXPECT_NE(storage.attributedString().attribute(Key::attachmentPath, 3).toString(), QStringLiteral("i/a.png"));
}

// The pictures are named pipes: a decoding blocks on its pipe until the test feeds it, so the
// main thread goes on only when decoding runs elsewhere, and the blocked readers are counted.
TEST_F(Pictures, DecodedOffTheMainThreadThreeAtATime) {
    QDir().mkpath(base + QStringLiteral("/i"));
    ::signal(SIGPIPE, SIG_IGN);
    QStringList pipes;
    QString markdown;
    for (int i = 0; i < 6; ++i) {
        pipes.append(base + QStringLiteral("/i/p%1.png").arg(i));
        ASSERT_EQ(mkfifo(QFile::encodeName(pipes.last()).constData(), 0600), 0);
        markdown += QStringLiteral("![](i/p%1.png)\n").arg(i);
    }
    load(markdown);
    const QByteArray bytes = imageBytes(QSize(30, 20), "PNG");
    QElapsedTimer clock;
    clock.start();
    // A pipe opens for writing only while a decoding waits on it; a reader whose pipe is held
    // open waits for its bytes, so all held wait at once.
    std::vector<int> waiting;
    QStringList held;
    const auto holdWaiting = [&] {
        for (const QString &pipe : std::as_const(pipes)) {
            if (held.contains(pipe))
                continue;
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                waiting.push_back(fd);
                held.append(pipe);
            }
        }
    };
    // Of the held pipes, those whose reader still waits: a reader that let go has left its
    // pipe without one.
    const auto waitingNow = [&] {
        return int(std::count_if(waiting.begin(), waiting.end(), [](int fd) {
            pollfd held{fd, 0, 0};
            return ::poll(&held, 1, 0) >= 0 && !(held.revents & POLLERR);
        }));
    };
    int most = 0;
    const auto feed = [&] {
        most = std::max(most, waitingNow());
        for (const int fd : waiting) {
            // A reader may close its end first (a second look at the same file): that write fails
            // with EPIPE rather than killing the test.
            const auto written = ::write(fd, bytes.constData(), std::size_t(bytes.size()));
            EXPECT_TRUE(written == bytes.size() || errno == EPIPE) << std::strerror(errno);
            ::close(fd);
        }
        waiting.clear();
        held.clear();
    };
    // Three come to wait; a fourth must not join them meanwhile.
    while (waitingNow() < 3 && clock.elapsed() < 20000) {
        holdWaiting();
        QThread::msleep(5);
    }
    for (const QDeadlineTimer quiet(100); !quiet.hasExpired(); QThread::msleep(5)) {
        holdWaiting();
        most = std::max(most, waitingNow());
    }
    feed();
    while (queue->operationCount() > 0 && clock.elapsed() < 20000) {
        QThread::msleep(5);
        holdWaiting();
        feed();
    }
    EXPECT_EQ(queue->operationCount(), 0);
    EXPECT_EQ(most, 3);
}

// The calling thread, and the threads it starts, on one of its processors until the end of the scope.
class OnOneProcessor {
public:
    OnOneProcessor() {
        pthread_getaffinity_np(pthread_self(), sizeof(m_before), &m_before);
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &m_before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
    }
    ~OnOneProcessor() { pthread_setaffinity_np(pthread_self(), sizeof(m_before), &m_before); }
    OnOneProcessor(const OnOneProcessor &) = delete;
    OnOneProcessor &operator=(const OnOneProcessor &) = delete;

private:
    cpu_set_t m_before{};
};

// A thread of the caller's priority that keeps its processor busy while it lives.
class Spinner {
public:
    Spinner() : m_thread([this] {
        while (!m_stop.load(std::memory_order_relaxed)) {
        }
    }) {}
    ~Spinner() {
        m_stop = true;
        m_thread.join();
    }
    Spinner(const Spinner &) = delete;
    Spinner &operator=(const Spinner &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Decodings yield to the thread the user types on, but within the normal scheduler: on a
// processor a thread of normal priority keeps busy they get a share and still finish.
TEST_F(Pictures, DecodingsYieldToTheMainThreadYetFinishOnABusyProcessor) {
    QImage noise(800, 600, QImage::Format_RGB32);
    std::mt19937 draw(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, draw());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    QString markdown;
    for (int i = 0; i < 6; ++i) {
        writeFile(base + QStringLiteral("/i/noise%1.png").arg(i), bytes);
        markdown += QStringLiteral("![](i/noise%1.png)\n").arg(i);
    }
    const int mainNice = getpriority(PRIO_PROCESS, id_t(gettid()));

    const OnOneProcessor pinned;
    const Spinner busy;
    std::atomic<int> policy = -1;
    std::atomic<int> nice = -100;
    queue->addOperation([&] {
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    });
    load(markdown);
    const QDeadlineTimer patience(60000);
    while (queue->operationCount() > 0 && !patience.hasExpired())
        QThread::msleep(10);
    ASSERT_EQ(queue->operationCount(), 0) << "the decodings starved";
    drain();
    EXPECT_EQ(policy.load(), SCHED_OTHER);
    EXPECT_GT(nice.load(), mainNice);
    for (qsizetype i = 0; i < 6; ++i)
        EXPECT_FALSE(attachmentAt(2 * i)->image.isNull()) << i;
}

struct CheckCase {
    TextRange edit;
    qsizetype length;
    TextRange looked;
};

class ImagesCheckRange : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ImagesCheckRange, WidensByOneWhereTheTextAllows) {
    EXPECT_EQ(TextStorageProcessor::imagesCheckRange(GetParam().edit, GetParam().length), GetParam().looked);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImagesCheckRange,
                         ::testing::Values(CheckCase{{0, 0}, 10, {0, 1}}, CheckCase{{1, 0}, 10, {1, 1}},
                                           CheckCase{{2, 0}, 10, {1, 2}}, CheckCase{{5, 2}, 10, {4, 4}},
                                           CheckCase{{8, 2}, 10, {7, 3}}, CheckCase{{0, 10}, 10, {0, 10}}));

} // namespace
