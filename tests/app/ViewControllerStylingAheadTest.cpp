#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "core/Extensions/StringDigests.h"
#include "core/TextStorage.h"
#include "tests/app/SelectionLibrary.h"

#include <gtest/gtest.h>

namespace {

bool isStyled(const Note &note) {
    const std::optional<std::uint64_t> hash = note.cacheHash();
    return hash && *hash == fnv1a(note.contentString());
}

} // namespace

// A library larger than the styling ahead: after the stages the notes around the selected row
// carry their styled copies, the far ones none, and a far note opened is styled all the same.
TEST(ViewControllerStylingAhead, TheStagesStyleTheNotesNearTheSelectionOnly) {
    UserDefaultsManagement::setShowWelcome(false);
    const int count = AppTestSupport::styledAhead() * 2 + 40;
    for (int note = 0; note < count; ++note)
        NoteTestSupport::writeFile(SelectionLibrary::root() + QStringLiteral("/Many/Note %1.md").arg(note, 4, 10, QLatin1Char('0')),
                                   "# Note\n\nSome *words* and `code`.\n");
    const auto window = SelectionLibrary::start();
    MainWindowWidgets &controller = AppTestSupport::hostOf<MainWindowWidgets>(*window->viewController());
    NotesTableView &list = *controller.noteListView();
    const QList<std::shared_ptr<Note>> listed = list.getNoteList();
    ASSERT_GE(listed.size(), count);

    int styled = 0;
    for (const std::shared_ptr<Note> &note : listed)
        styled += isStyled(*note) ? 1 : 0;
    EXPECT_EQ(styled, AppTestSupport::styledAhead());
    // No row is selected at this start: the notes from the top are the near ones.
    EXPECT_TRUE(isStyled(*listed.first()));
    const std::shared_ptr<Note> far = listed.last();
    EXPECT_FALSE(isStyled(*far));

    list.select(far);
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return controller.mainEditor()->note == far; }));
    EXPECT_EQ(controller.mainEditor()->textStorage()->string(), far->contentString());
}
