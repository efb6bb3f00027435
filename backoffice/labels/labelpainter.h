#pragma once

// Paints label pages with QPainter on any paged device (a printer, a PDF writer) or on one
// page's painter (a preview). The layout's units become 1/96 inch whatever the device's
// resolution; the page is the layout's page size exactly, without margins. Every barcode is
// encoded before the first page is painted, so a barcode its type cannot take, or that its label
// cannot hold, stops the print before anything reaches the device.
//
// A barcode is drawn to fit its label: its narrow bar is the settings' zoom (in layout units)
// when the symbol and its quiet zones fit between the label's left edge and the next label's
// (the page's edge for the last column), and narrower where they do not, never below
// minimumModuleMm; the bars start at the barcode's place or, when the quiet zone needs more
// room, that much further right.

#include "backoffice/labels/labellayout.h"
#include "backoffice/labels/labelsymbology.h"
#include "core/result.h"

#include <QFont>
#include <QPageLayout>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

class LabelPainter
{
public:
    explicit LabelPainter(const LabelPages &pages);

    // The narrowest bar scanners read reliably (7.5 mil).
    static constexpr double minimumModuleMm = 0.19;

    // Encodes the barcode of every print list row that gives labels; the first that cannot be
    // encoded, or that no label column can hold at the narrowest bars, fails with a message
    // naming it.
    Status prepare();
    // The lines of a label (by the copies dialog's captions, "Description" and "Barcode" for
    // the first two) that run past the bottom of the page, which cuts them off.
    QStringList linesPastThePage() const;
    static QString linesPastThePageText(int pageHeightMm, const QStringList &lines);

    struct BarFit
    {
        double module = 0; // layout units
        double left = 0;   // where the bars begin
        double width = 0;  // of the bars
    };
    // How the barcode of `object` is drawn: its pattern's modules in its label's cell.
    BarFit fitOf(const LabelObject &object) const;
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
