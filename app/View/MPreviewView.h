#pragma once

#include "app/View/EditorHost.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MPreviewPage;
class Note;
class QLabel;
class QThreadPool;
class QTimer;

// A note shown as its rendered page in place of the editor text. Pages are served under the
// app's own scheme: from memory when the note shows no local image, else from the view's own
// page folder "wkPreview/<host>", which holds that one note's page and goes with the view. The
// page's messages come through the bridge; clicked links are never followed inside the view.
//
// Split by role: MPreviewView.cpp (loading), MPreviewViewMessages.cpp (page messages and the
// link policy), MPreviewViewEvents.cpp (keys, clicks, context menu).
class MPreviewView : public QWebEngineView {
    Q_OBJECT
public:
    MPreviewView(QWidget *parent, const std::shared_ptr<Note> &note, std::function<void()> closure, bool force);
    ~MPreviewView() override;

    // The editor window controller the preview belongs to; none until set.
    HostPointer<EditorHost> editorVC;
    // The note whose page is shown; set by every load that renders.
    std::weak_ptr<Note> note;
    // Runs after each page has loaded.
    std::function<void()> closure;

    void setEditorVC(HostPointer<EditorHost> evc) { editorVC = evc; }
    // Shows the note's page; nothing when it is the note shown already and `force` is false.
    // The page renders off the main thread; only the newest request is shown, and until it
    // is the previous page stays.
    void load(const std::shared_ptr<Note> &shown, bool force);
    // Empties the profile's HTTP cache and its cookies.
    void cleanCache();
    // A blank page.
    void clean();
    // Nothing of the page stays: a render under way is dropped, the page kept in memory and
    // the page folder go, and a blank page is shown. The next load renders whatever note it is
    // given. For a note that locks, and a view that is let go of.
    void clearPage();
    // The body kept from the last render goes: for a note that was plain when it was shown and
    // is encrypted since.
    static void forgetRenderedBody();
    static bool keepsRenderedBody();

    // The selection this page last reported: what Ctrl+C copies.
    const std::optional<QString> &selectionString() const { return m_selection; }
    // Where the page shown (or being loaded) is served; empty before the first load.
    QUrl pageUrl() const { return m_pageUrl; }
    MPreviewPage &previewPage() const { return *m_page; }

signals:
    // A render finished and its page load was started (tests and benchmarks wait on it).
    void pageRequested(const QUrl &url);
    // The page shown has drawn its first text or picture; its end may still be on its way.
    void firstPainted();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void registerHandlers();
    void showRendered(const std::shared_ptr<Note> &shown, quint64 generation, const std::optional<QString> &html);
    void removePageFolder();
    bool decideNavigation(const QUrl &url, int type, bool isMainFrame);
    void followLink(const QUrl &url);
    void openAnchor(const QString &anchor);
    void leavePreview();
    void keyPressed(QKeyEvent *event, bool &consumed);
    void mousePressed();

    MPreviewPage *m_page;
    QString m_host;
    QUrl m_pageUrl;
    // The note whose page lies in the page folder.
    std::weak_ptr<Note> m_folderNote;
    std::optional<QString> m_selection;
    bool m_ownLoad = false;
    // The first page of a view is drawn once its size changes: see repaintFirstPage.
    bool m_firstPageShown = false;
    void repaintFirstPage();
    QLabel *m_rendering;
    QTimer *m_renderingDelay;
    // The view's own worker that makes its pages, one at a time.
    std::unique_ptr<QThreadPool> m_pageMaking;
    // The newest request; the worker reads it too.
    std::shared_ptr<std::atomic<quint64>> m_generation;
};
