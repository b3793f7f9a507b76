#pragma once

#include <QPainter>
#include <QPrinter>

#include <memory>

// The printer a web view prints into in place of the one the user chose. The web view draws
// each page as an image fitted to the whole paper but placed at the printable area's corner, so
// with margins the page runs off the right and bottom edges. This printer's paper is the chosen
// printer's printable area without margins, and each page image it receives is drawn into that
// area of the chosen printer, so the page keeps every margin the user chose.
class PageRelayPrinter : public QPrinter {
public:
    explicit PageRelayPrinter(QPrinter &target);
    ~PageRelayPrinter() override;

    // Ends the last page on the chosen printer; false when no page reached it.
    bool finish();

private:
    class Engine;
    class Pages;
    void relay(const QImage &page, const QRectF &part);

    QPrinter &m_target;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Pages> m_pages;
    QPainter m_painter;
    bool m_failed = false;
    int m_relayed = 0;
};
