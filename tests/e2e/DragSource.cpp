// Another program's window to drag files from: a press on it starts a drag of the URLs given on
// the command line, as a file manager would, and prints how the drop ended. It runs on until it is
// stopped: the target fetches the dropped data after the drop.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *) override {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("drop: %s\n", done == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    // Given as URLs, so that a name no file could have still reaches the target.
    for (const QString &argument : QApplication::arguments().mid(1))
        urls.append(QUrl(argument));
    DragSource window(urls);
    window.move(0, 0);
    window.show();
    return app.exec();
}
