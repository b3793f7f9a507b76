#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace NoteTestSupport;

// Lookups by path and by folder and name stay right while notes move, are renamed and leave,
// with the lookup by path made on first use or built ahead, as the start-up does.
class NoteRegistryLookups : public testing::TestWithParam<bool> {};

TEST_P(NoteRegistryLookups, LookupsFollowMovesRenamesAndRemovals) {
    Storage &storage = Storage::shared();
    const auto folder = registeredFolder();
    const auto other = registeredFolder();
    const auto url = [](const std::shared_ptr<Project> &in, const char *name) { return appendingUrl(in->url, name); };
    auto first = std::make_shared<Note>(url(folder, "First.md"), folder);
    auto second = std::make_shared<Note>(url(folder, "second.md"), folder);
    storage.add(QList<std::shared_ptr<Note>>{first, second});
    if (GetParam()) {
        // Out of date first, so that it is built here.
        storage.setNoteList(storage.noteList());
        storage.indexPaths();
    }

    EXPECT_EQ(storage.getBy(url(folder, "First.md")), first);
    EXPECT_EQ(storage.getBy(url(folder, "first.md")), nullptr);
    EXPECT_EQ(storage.getBy(url(folder, "FIRST.MD"), false), first);

    // Renamed and moved after registration.
    first->overwrite(url(folder, "Renamed.md"));
    EXPECT_EQ(storage.getBy(url(folder, "First.md")), nullptr);
    EXPECT_EQ(storage.getBy(url(folder, "Renamed.md")), first);
    second->setUrl(url(other, "second.md"));
    second->setProject(other);
    EXPECT_EQ(storage.getBy(url(other, "second.md")), second);

    // A note with the key a registered note has now is refused; the old key is free again.
    testing::internal::CaptureStdout();
    storage.add(std::make_shared<Note>(url(folder, "Renamed.md"), folder));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Note already exists: Renamed.md"), std::string::npos);
    auto again = std::make_shared<Note>(url(folder, "First.md"), folder);
    storage.add(again);
    EXPECT_EQ(storage.getBy(url(folder, "First.md")), again);

    storage.removeBy(QList<std::shared_ptr<Note>>{first, again});
    EXPECT_EQ(storage.getBy(url(folder, "Renamed.md")), nullptr);
    EXPECT_EQ(storage.getBy(url(folder, "First.md")), nullptr);
    EXPECT_FALSE(storage.contains(*first));
    storage.removeBy(second);
    EXPECT_EQ(storage.getBy(url(other, "second.md")), nullptr);

    // A list set from outside, a key twice: removing one leaves the other found.
    auto twin = std::make_shared<Note>(url(folder, "Twin.md"), folder);
    auto twinCopy = std::make_shared<Note>(url(folder, "Twin.md"), folder);
    QList<std::shared_ptr<Note>> list = storage.noteList();
    list.append({twin, twinCopy});
    storage.setNoteList(list);
    storage.removeBy(twin);
    EXPECT_TRUE(storage.contains(*twinCopy));
    EXPECT_EQ(storage.getBy(url(folder, "Twin.md")), twinCopy);

    // Paths that differ in case alone: the exact one, else the first registered.
    auto upper = std::make_shared<Note>(url(folder, "Case.md"), folder);
    auto lower = std::make_shared<Note>(url(folder, "case.md"), folder);
    storage.add(QList<std::shared_ptr<Note>>{upper, lower});
    EXPECT_EQ(storage.getBy(url(folder, "case.md")), lower);
    EXPECT_EQ(storage.getBy(url(folder, "Case.md")), upper);
    EXPECT_EQ(storage.getBy(url(folder, "CASE.md")), nullptr);
    EXPECT_EQ(storage.getBy(url(folder, "CASE.md"), false), upper);
    storage.removeBy(upper);
    EXPECT_EQ(storage.getBy(url(folder, "CASE.md"), false), lower);
}

INSTANTIATE_TEST_SUITE_P(BuiltAhead, NoteRegistryLookups, testing::Bool());
