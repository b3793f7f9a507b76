/*
 * Passes a print job on to another printer, one image per page. The constructor installs two
 * engines: one answers questions about paper and resolution from a private QPrinter, the other
 * hands each drawn pixmap or image to relay(). The first relayed page begins the painter on the
 * target and later ones ask it for a new page, so a job without pages starts nothing there. A
 * failure stays set in m_failed, which stops further pages and turns the result of finish() to
 * false. The target is held by reference and must outlive this object.
 */
#include "app/Helpers/PageRelayPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrintEngine>

#include <algorithm>

namespace {
// Sharp enough for text on paper, and a page image of about 120 MB at most.
constexpr int maximumResolution = 600;
}

// Keeps the paper, resolution and copies for the web view to read; nothing is written anywhere.
class PageRelayPrinter::Engine : public QPrintEngine {
public:
    Engine() { m_settings.setOutputFormat(QPrinter::PdfFormat); }

    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override {
        m_settings.printEngine()->setProperty(key, value);
    }
    QVariant property(PrintEnginePropertyKey key) const override { return m_settings.printEngine()->property(key); }
    bool newPage() override { return true; }
    bool abort() override { return false; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override { return m_settings.printEngine()->metric(metric); }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

private:
    QPrinter m_settings{QPrinter::HighResolution};
};

// Each image the web view draws is one page.
class PageRelayPrinter::Pages : public QPaintEngine {
public:
    explicit Pages(PageRelayPrinter &printer) : QPaintEngine(QPaintEngine::AllFeatures), m_printer(printer) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // The rectangle the caller asks for is ignored; relay() fits the given part of the image to
    // the target's printable area instead.
    void drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &part) override {
        m_printer.relay(pixmap.toImage(), part);
    }
    void drawImage(const QRectF &, const QImage &image, const QRectF &part, Qt::ImageConversionFlags) override {
        m_printer.relay(image, part);
    }
    Type type() const override { return QPaintEngine::User; }

private:
    PageRelayPrinter &m_printer;
};

PageRelayPrinter::PageRelayPrinter(QPrinter &target)
    : QPrinter(QPrinter::HighResolution), m_target(target), m_engine(std::make_unique<Engine>()),
      m_pages(std::make_unique<Pages>(*this)) {
    // QPrinter does not own engines set this way, so the two members do. They must be in place
    // before the setters below, because changing engines resets the printer's properties.
    setEngines(m_engine.get(), m_pages.get());
    setResolution(std::min(target.resolution(), maximumResolution));
    const QSizeF area = target.pageRect(QPrinter::Point).size();
    const bool wide = area.width() > area.height();
    // The page size is given upright and turned by the orientation: an area of 802 by 555 points
    // becomes a 555 by 802 page in landscape, which is 802 wide again.
    setPageLayout(QPageLayout(QPageSize(wide ? area.transposed() : area, QPageSize::Point, QString(), QPageSize::ExactMatch),
                              wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    setPageRanges(target.pageRanges());
    setPageOrder(target.pageOrder());
    setColorMode(target.colorMode());
    // Copies the chosen printer cannot make itself come as more pages.
    setCollateCopies(target.collateCopies());
    // A target that makes copies itself still has its own count, so asking for them here too would
    // multiply them: 3 copies would become 9 sheets of a page.
    setCopyCount(target.supportsMultipleCopies() ? 1 : target.copyCount());
}

PageRelayPrinter::~PageRelayPrinter() {
    finish();
}

void PageRelayPrinter::relay(const QImage &page, const QRectF &part) {
    if (m_failed)
        return;
    // Beginning a painter on a printer opens its first page, so newPage() is needed only from the
    // second image on.
    if (m_relayed == 0) {
        if (!m_painter.begin(&m_target)) {
            m_failed = true;
            return;
        }
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    } else if (!m_target.newPage()) {
        m_failed = true;
        return;
    }
    // The painter starts at the printable area's corner.
    m_painter.drawImage(QRectF(QPointF(0, 0), m_target.pageRect(QPrinter::DevicePixel).size()), page, part);
    ++m_relayed;
}

bool PageRelayPrinter::finish() {
    if (m_painter.isActive())
        m_painter.end();
    return !m_failed && m_relayed > 0;
}
