#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AppearanceExtensions.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"

#include <QTimer>

// --- Insets ---

namespace {

constexpr qreal verticalTextInset = 10;
constexpr qreal textOriginLift = 7;

} // namespace

double EditTextView::getInsetWidth() const {
    const float lineWidth = static_cast<float>(UserDefaultsManagement::lineWidth());
    const float margin = static_cast<float>(UserDefaultsManagement::marginSize());
    const float width = static_cast<float>(this->width());
    // 1000 stands for no limit.
    if (lineWidth == 1000.0f || lineWidth >= width - 2 * margin)
        return margin;
    return (width - lineWidth) / 2;
}

// Inside the viewport, so the margins beside the column are the editor's own: they scroll, take
// clicks and keep the scroll bar at the window's edge. The first line stands 7 points above the
// top inset, closer to the window's top edge.
void EditTextView::updateTextContainerInset() {
    if (!m_layoutManager)
        return;
    m_layoutManager->setTextContainerInset(QSizeF(getInsetWidth(), verticalTextInset));
    m_layoutManager->setTextOriginLift(textOriginLift);
}

// --- Appearance ---

void EditTextView::viewDidChangeEffectiveAppearance() {
    const bool dark = isDark(palette());
    // Every widget hears of every palette change; only a switch between light and dark restyles.
    // Before its first change the editor shows what the settings last said.
    const bool changed = m_shownDark.value_or(UserDataService::instance().isDark()) != dark;
    m_shownDark = dark;
    if (!changed)
        return;
    UserDataService::instance().setIsDark(dark);
    storage.resetCacheAttributes();
    // The next page is built for the new appearance.
    PrivateTempFolder::removeSubfolder(PreviewPage::previewFolderName);
    NotesTextProcessor::resetCaches();
    if (!note)
        return;
    if (note->isMarkdown())
        note->modifyContent([](AttributedString &content) { NotesTextProcessor::highlight(content); });
    if (EditorHost *controller = host)
        controller->refillEditArea(true);
}

// --- Activity record ---

void EditTextView::registerHandoff(const Note &shown) {
    m_userActivity.reset();
    if (!m_handoffTimer) {
        m_handoffTimer = new QTimer(this);
        m_handoffTimer->setSingleShot(true);
        m_handoffTimer->setInterval(100);
        connect(m_handoffTimer, &QTimer::timeout, this, [this] {
            m_userActivity = UserActivity{
                QStringLiteral("es.quirn.handoff-open-note"),
                tr("Open note"),
                {{QStringLiteral("note-file-name"), m_handoffTimer->property("noteName").toString()}},
            };
        });
    }
    // A quicker load replaces the one still waiting.
    m_handoffTimer->setProperty("noteName", shown.name());
    m_handoffTimer->start();
}

void EditTextView::updateUserActivityState(QVariantMap &userInfo) const {
    if (!note)
        return;
    const qsizetype position = isFirstResponder() ? selectedRange().location : -1;
    const EditorHost *controller = host;
    const EditTextView *shown = controller ? controller->editorView() : nullptr;
    userInfo.insert(QStringLiteral("note-file-name"), note->name());
    userInfo.insert(QStringLiteral("position"), QString::number(position));
    userInfo.insert(QStringLiteral("state"),
                    shown && shown->isPreviewEnabled() ? QStringLiteral("preview") : QStringLiteral("editor"));
}
