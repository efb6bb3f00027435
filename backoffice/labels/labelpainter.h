#pragma once

// Paints label pages with QPainter on any paged device (a printer, a PDF writer) or on one
// page's painter (a preview). The layout's units become 1/96 inch whatever the device's
// resolution; the page is the layout's page size exactly, without margins. Every barcode is
// encoded before the first page is painted, so a barcode its type cannot take stops the print
// before anything reaches the device.

#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelsymbology.h"
#include "core/result.h"

#include <QFont>
#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

class LabelPainter
{
public:
    explicit LabelPainter(const LabelPages &pages);

    // Encodes the barcode of every print list row that gives labels; the first that cannot be
    // encoded fails with a message naming it and its symbology.
    Status prepare();
    bool prepared() const { return m_prepared; }

    const LabelPages &pages() const { return m_pages; }
    const LabelSymbology &symbology() const { return m_symbology; }
    QPageLayout pageLayout() const;

    // Paints the page at `index` with the painter's origin at the page's top left corner, at
    // the resolution its device gives (an image's dots per metre, say).
    void paintPage(QPainter &painter, qint64 index) const;
    // Sets the device's page layout and paints every page (prepare() first).
    Status paint(QPagedPaintDevice &device) const;
    // Writes every page to a PDF file at 96 dpi.
    Status writePdf(const QString &path) const;

private:
    QFont font(double dpi, bool forBarcode) const;
    void paintBarcode(QPainter &painter, const LabelObject &object, const QFont &textFont,
                      double textHeight) const;

    const LabelPages &m_pages;
    const LabelSymbology &m_symbology;
    QList<BarPattern> m_patterns; // by print list row
    bool m_prepared = false;
};
